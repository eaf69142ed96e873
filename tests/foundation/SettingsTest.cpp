/*
 * Tests reading and writing INI-style settings files through ReadSettingInt, ReadSettingString,
 * WriteSettingInt and WriteSettingString, each taking a section, a key and a file path. Reads fall
 * back to the default when the file, section or key is missing, and they never create the file.
 * Writes keep every other line and match names without regard to case. They return false rather
 * than write text that cannot be stored.
 */
#include "foundation/Settings.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace quendra;

namespace {
// Reads the whole file into one string so that tests can compare the exact text on disk.
std::string Slurp(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Settings, MissingFileSectionOrKeyGivesTheDefault) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    EXPECT_EQ(ReadSettingInt("Common", "Skin", 2, ini), 2);
    EXPECT_EQ(ReadSettingString("Common", "SkinFile", "dflt", ini), "dflt");
    EXPECT_FALSE(std::filesystem::exists(ini)) << "reading must not create the file";

    ASSERT_TRUE(WriteSettingInt("Common", "Skin", 4, ini));
    EXPECT_EQ(ReadSettingInt("Common", "Skin", 2, ini), 4);
    EXPECT_EQ(ReadSettingInt("Common", "Other", 7, ini), 7);
    EXPECT_EQ(ReadSettingInt("Video", "Skin", 9, ini), 9);
    // A new file holds just the section header and the key, each line ending in a newline.
    EXPECT_EQ(Slurp(ini), "[Common]\nSkin=4\n");
}

TEST(Settings, NamesCompareWithoutCaseAndValuesAreReplacedInPlace) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    std::ofstream(ini) << "; comment\n[common]\nskin=3\n\n[Video]\nVolume=20\n";
    EXPECT_EQ(ReadSettingInt("COMMON", "SKIN", 0, ini), 3);
    ASSERT_TRUE(WriteSettingInt("Common", "Skin", -5, ini));
    ASSERT_TRUE(WriteSettingString("common", "SkinFile", "Night", ini));
    ASSERT_TRUE(WriteSettingInt("Select", "LastFilterGroup", 1, ini));
    // The existing key keeps its spelling, a new key goes after the section's last key and before
    // the blank line, and a new section goes at the end.
    EXPECT_EQ(Slurp(ini), "; comment\n[common]\nskin=-5\nSkinFile=Night\n\n[Video]\nVolume=20\n"
                          "[Select]\nLastFilterGroup=1\n");
    EXPECT_EQ(ReadSettingInt("Common", "Skin", 0, ini), -5);
}

TEST(Settings, EmptyValueIsStoredAndReadBackAsEmpty) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    ASSERT_TRUE(WriteSettingString("Common", "SkinFile", "", ini));
    EXPECT_EQ(Slurp(ini), "[Common]\nSkinFile=\n");
    // An empty stored value counts as present, so the default is not used.
    EXPECT_EQ(ReadSettingString("Common", "SkinFile", "dflt", ini), "");
}

TEST(Settings, LongValuesAreCutTo2047Characters) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    ASSERT_TRUE(WriteSettingString("S", "K", std::string(3000, 'x'), ini));
    EXPECT_EQ(ReadSettingString("S", "K", "", ini), std::string(2047, 'x'));
    // A multi-byte character straddling the cut is dropped whole.
    ASSERT_TRUE(WriteSettingString("S", "K", std::string(2046, 'y') + "\xc3\xa9z", ini));
    // 2046 y's plus a two-byte character would end at byte 2048, past the cut at 2047, so the
    // character is dropped, and the z after it goes too.
    EXPECT_EQ(ReadSettingString("S", "K", "", ini), std::string(2046, 'y'));
}

TEST(Settings, GarbageLinesDoNotHideWellFormedKeys) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    // Unreadable bytes, a key without a name, an unclosed section header and a line without =
    // surround the real keys, and Skin's line ends in CR LF.
    std::ofstream(ini) << "\x01\x02garbage\n=novalue\n[Broken\n[Common]\nnoequals\nSkin=5\r\n"
                          "Volume=abc\n[Video]\nVolume= 12 \n";
    EXPECT_EQ(ReadSettingInt("Common", "Skin", 2, ini), 5);
    EXPECT_EQ(ReadSettingInt("Common", "Volume", 20, ini), 0) << "present but not a number";
    // Spaces around the number are ignored.
    EXPECT_EQ(ReadSettingInt("Video", "Volume", 20, ini), 12);
    // [Broken lacks its closing bracket, so it never opens a section.
    EXPECT_EQ(ReadSettingInt("Broken", "x", 1, ini), 1);
    ASSERT_TRUE(WriteSettingInt("Video", "Volume", 30, ini));
    EXPECT_NE(Slurp(ini).find("\x01\x02garbage"), std::string::npos) << "other lines are kept";
}

TEST(Settings, WritesReplaceTheFileAtomically) {
    test::TempDir dir;
    const std::string ini = dir.file("q.ini");
    ASSERT_TRUE(WriteSettingInt("Common", "Skin", 1, ini));
    // The new content is written beside the file and renamed over it, so the
    // folder never holds a temporary file afterwards and the old file is
    // replaced, not truncated in place.
    std::ifstream openedBefore(ini);
    ASSERT_TRUE(WriteSettingInt("Common", "Skin", 3, ini));
    std::stringstream old;
    old << openedBefore.rdbuf();
    EXPECT_EQ(old.str(), "[Common]\nSkin=1\n") << "a reader of the old file sees it whole";
    EXPECT_EQ(ReadSettingInt("Common", "Skin", 0, ini), 3);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only q.ini remains, so no temporary file was left behind.
    EXPECT_EQ(files, 1u);
}

TEST(Settings, WriteFailsCleanlyWhereTheFolderIsMissingOrTheTextWouldBreakTheFile) {
    test::TempDir dir;
    EXPECT_FALSE(WriteSettingInt("Common", "Skin", 1, dir.file("missing/q.ini")));
    // A newline in the value or a ] in the section name would change how the file reads back, so
    // both writes are refused.
    EXPECT_FALSE(WriteSettingString("Common", "Skin", "a\nb", dir.file("q.ini")));
    EXPECT_FALSE(WriteSettingString("Com]mon", "Skin", "a", dir.file("q.ini")));
}
