/*
 * Tests ReadVersionInfo, which searches a file for a marked text block and copies its
 * ProductVersion and FileVersion into the two out strings. By default it reads the running test
 * executable. It returns true when a complete block is found, and the out strings stay untouched
 * when those keys are absent or no block exists.
 */
#include "foundation/VersionInfo.h"

#include "TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace quendra;

TEST(VersionInfo, OwnExecutableCarriesTheBuildVersions) {
    std::string product = "unset", file = "unset";
    ASSERT_TRUE(ReadVersionInfo(product, file));
    // The expected versions come in as build macros.
    EXPECT_EQ(product, EXPECTED_PRODUCT_VERSION);
    EXPECT_EQ(file, EXPECTED_FILE_VERSION);
}

TEST(VersionInfo, FilesWithoutAValidBlock) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string content;
        bool found;
    } cases[] = {
        {"plain", "no block in here", false},
        {"marker-only", std::string("\x7fQVB1{") + '\0' + "junk", false},
        {"unterminated", "\x7fQVB1{ProductVersion=9.9\n", false},
        {"other-keys", "xx\x7fQVB1{Language=de\n}QVB1yy", true},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        std::ofstream(path, std::ios::binary) << c.content;
        std::string product = "keep", file = "keep";
        EXPECT_EQ(ReadVersionInfo(product, file, path), c.found) << c.name;
        EXPECT_EQ(product, "keep") << c.name;
        EXPECT_EQ(file, "keep") << c.name;
    }
    std::string product = "keep", file = "keep";
    EXPECT_FALSE(ReadVersionInfo(product, file, dir.file("does-not-exist")));
    EXPECT_EQ(product, "keep");
}

TEST(VersionInfo, BlockAfterADecoyIsFound) {
    test::TempDir dir;
    const std::string path = dir.file("exe");
    // An opening marker cut off by a zero byte comes first, and the search must move past it to
    // reach the real block.
    std::ofstream(path, std::ios::binary)
        << std::string("\x7fQVB1{") + '\0' +
               "\x7fQVB1{ProductVersion=2.1\nFileVersion=2.1.0.9\n}QVB1";
    std::string product, file;
    ASSERT_TRUE(ReadVersionInfo(product, file, path));
    EXPECT_EQ(product, "2.1");
    EXPECT_EQ(file, "2.1.0.9");
}
