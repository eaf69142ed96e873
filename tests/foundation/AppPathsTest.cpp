/*
 * Checks how the application's file locations are derived from the executable path.
 * PathLessExtension strips an extension only from the last path segment. InitAppPaths sets the
 * global AppDir and the database, settings and template file names. These go beside the executable
 * when forceWritable is 1; when it is 0 they go in a user data folder, with the template taken
 * from the share folder.
 */
#include "foundation/AppPaths.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace quendra;

TEST(AppPaths, PathLessExtensionLooksOnlyAtTheFileName) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/opt/tv/mytv.exe", "/opt/tv/mytv"},     {"/opt/my.tv/run", "/opt/my.tv/run"},
        {"/opt/my.tv/run.bin", "/opt/my.tv/run"}, {"/opt/tv/archive.tar.gz", "/opt/tv/archive.tar"},
        {"/opt/tv/.hidden", "/opt/tv/"},          {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathLessExtension(c.path), c.expected) << c.path;
}

TEST(AppPaths, PortableLayoutKeepsEverythingBesideTheExecutable) {
    InitAppPaths({.executablePath = "/srv/my.tv/run", .forceWritable = 1});
    EXPECT_EQ(AppDir, "/srv/my.tv/");
    EXPECT_EQ(DatabaseFileName, "/srv/my.tv/run.dat");
    EXPECT_EQ(SettingsFileName, "/srv/my.tv/run.ini");
    EXPECT_EQ(TemplateDatabaseFileName, "/srv/my.tv/empty.dat");

    // A second call recomputes every name from the new path.
    InitAppPaths({.executablePath = "/srv/tv/mytv.exe", .forceWritable = 1});
    EXPECT_EQ(DatabaseFileName, "/srv/tv/mytv.dat");
    EXPECT_EQ(SettingsFileName, "/srv/tv/mytv.ini");
    EXPECT_EQ(TemplateDatabaseFileName, "/srv/tv/empty.dat");
}

TEST(AppPaths, ReadOnlyInstallUsesTheUserDataFolderAndTheShareTemplate) {
    test::TempDir dir;
    const std::string share = dir.file("share/quendra");
    std::filesystem::create_directories(share);
    // Seeds the share folder with a template file before the paths are set up.
    std::ofstream(share + "/empty.dat") << "x";
    InitAppPaths({.executablePath = "/usr/bin/quendra",
                  .userDataDir = dir.file("data/quendra"),
                  .shareDir = share,
                  .forceWritable = 0});
    EXPECT_EQ(AppDir, "/usr/bin/");
    EXPECT_EQ(DatabaseFileName, dir.file("data/quendra/quendra.dat"));
    EXPECT_EQ(SettingsFileName, dir.file("data/quendra/quendra.ini"));
    EXPECT_EQ(TemplateDatabaseFileName, share + "/empty.dat");
    // The user data folder is created by InitAppPaths itself.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("data/quendra")));
}
