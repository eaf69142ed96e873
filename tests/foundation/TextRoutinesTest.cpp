/*
 * Table-driven tests for the text helpers: PosFrom's 1-based search, ReplaceAll's two scanning
 * modes, TrimControls, and AddressToOpen's rule for which addresses may be opened.
 */
#include "foundation/TextRoutines.h"

#include <gtest/gtest.h>

using namespace quendra;

TEST(TextRoutines, PosFrom) {
    // Positions are 1-based and 0 means not found, and a start below 1 counts as 1. An empty
    // search string is found at start as long as start is at most length + 1, so at 5 in abcb but
    // not at 6.
    const struct {
        const char* find;
        const char* text;
        int start;
        bool ignoreCase;
        int expected;
    } cases[] = {
        {"b", "abcb", 3, false, 4},  {"B", "abcb", 1, false, 0},  {"B", "abcb", 1, true, 2},
        {";", ";x", 0, false, 1},    {";", ";x", -5, false, 1},   {"abc", "ab", 1, false, 0},
        {"", "abcb", 3, false, 3},   {"", "abcb", 5, false, 5},   {"", "abcb", 6, false, 0},
        {"cb", "abcb", 3, false, 3}, {"cb", "abcb", 4, false, 0}, {"x", "", 1, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFrom(c.find, c.text, c.start, c.ignoreCase), c.expected)
            << c.find << " in " << c.text << " from " << c.start;
}

TEST(TextRoutines, ReplaceAll) {
    // With restart, each search begins again from the front; otherwise it resumes after the
    // inserted text. For aaaa with aa replaced by a and no restart, the first aa becomes a, the
    // search resumes after it, and the next aa becomes a, giving aa. Cases whose replacement holds
    // the searched text itself expect no change, and so does an empty search string.
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        bool ignoreCase;
        bool restart;
        const char* expected;
    } cases[] = {
        {"a&b&&c", "&", "", false, true, "abc"},
        {"aaa", "a", "ba", false, true, "aaa"}, // would find itself again: refused
        {"abc", "", "x", false, true, "abc"},
        {"Loading...", "loading", "Loading Channel", true, false, "Loading Channel..."},
        {"LOADING loading", "loading", "Loading Channel", true, false,
         "Loading Channel Loading Channel"},
        {"say \"hi\"", "\"", "'", false, true, "say 'hi'"},
        {"a;b;c", ";", "\r\n", false, true, "a\r\nb\r\nc"},
        {"aaa", "a", "ba", false, false, "aaa"}, // would never end: refused
        {"abc", "", "x", false, false, "abc"},
        {"aaaa", "aa", "a", false, false, "aa"},
        {"none", "x", "y", false, true, "none"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.find, c.replacement, c.ignoreCase, c.restart);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find << " / restart " << c.restart;
    }
}

TEST(TextRoutines, TrimControls) {
    // Spaces and control characters are removed from both ends only, and the inner space stays.
    EXPECT_EQ(TrimControls(" \t\r\n\x01 a b \x1f"), "a b");
    EXPECT_EQ(TrimControls("   "), "");
    EXPECT_EQ(TrimControls(""), "");
}

TEST(TextRoutines, AddressToOpen) {
    const struct {
        const char* address;
        const char* expected; // nullptr: refused
    } cases[] = {
        {"  www.example.com/tv  ", "http://www.example.com/tv"},
        {"HTTP://Example.COM/A?x=1&y=2", "HTTP://Example.COM/A?x=1&y=2"}, // every "&" kept
        {"https://example.com/live", "https://example.com/live"},         // no second scheme
        {"MailTo:tv@example.com", "MailTo:tv@example.com"},
        {"example.com:8080/tv", "http://example.com:8080/tv"},
        {"localhost:8080", "http://localhost:8080"},
        {"ftp://example.com/file", nullptr},
        {"file:///etc/passwd", nullptr},
        {"file:/etc/passwd", nullptr},
        {"c:\\windows\\system32", nullptr},
        {"\\\\server\\share", nullptr},
        {"/etc/passwd", nullptr},
        {"~/secret", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {" \t ", nullptr},
    };
    for (const auto& c : cases) {
        const auto result = AddressToOpen(c.address);
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << c.address;
            EXPECT_EQ(*result, c.expected);
        } else {
            EXPECT_FALSE(result.has_value()) << c.address << " -> " << result.value_or("");
        }
    }
}
