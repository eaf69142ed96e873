/*
 * Tests TSoftRegistry, a registry-like key/value store kept in a QSettings file. Key paths sit
 * under BasePath, reads return defaults without creating keys, and written integers survive in the
 * file under the full slash-joined path.
 */
#include "foundation/SoftRegistry.h"

#include "TempDir.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace quendra;

TEST(SoftRegistry, ReadsGiveDefaultsAndNeverCreateKeys) {
    test::TempDir dir;
    const std::string store = dir.file("store.ini");
    TSoftRegistry reg("Quendra", RegistryRoot::LocalMachine, KEY_ALL_ACCESS, store);
    // Every relative key path is placed under this prefix.
    EXPECT_EQ(reg.BasePath, "Software/Quendra/");
    EXPECT_EQ(reg.ReadInteger("Forms/WND_frmMain/Size", "Left", -7), -7);
    EXPECT_FALSE(reg.OpenSubKey("Forms/WND_frmMain/Size", false).has_value());
    EXPECT_FALSE(reg.KeyExists("Software/Quendra/Forms"));

    reg.WriteInteger("Forms/WND_frmMain/Size", "Left", -1200);
    // Backslashes separate key levels just as slashes do, as the later read with slashes shows.
    reg.WriteInteger("Forms\\WND_frmMain\\Size", "Width", 800);
    EXPECT_TRUE(reg.OpenSubKey("Forms/WND_frmMain/Size", false).has_value());
    EXPECT_EQ(reg.ReadInteger("Forms/WND_frmMain/Size", "Left", 0), -1200);
    EXPECT_EQ(reg.ReadInteger("Forms/WND_frmMain/Size", "Width", 0), 800);
    EXPECT_EQ(reg.ReadInteger("Forms/WND_frmMain/Size", "Height", 33), 33);
}

TEST(SoftRegistry, ValuesPersistInTheStoreFile) {
    test::TempDir dir;
    const std::string store = dir.file("store.ini");
    {
        TSoftRegistry reg("Quendra", RegistryRoot::LocalMachine, KEY_ALL_ACCESS, store);
        reg.WriteInteger("Forms/WND_frmMain/Size", "WindowState", 2);
    }
    QSettings raw(QString::fromStdString(store), QSettings::IniFormat);
    // The stored key is BasePath, the subkey and the value name joined by slashes.
    EXPECT_EQ(raw.value("Software/Quendra/Forms/WND_frmMain/Size/WindowState").toInt(), 2);
    TSoftRegistry again("Quendra", RegistryRoot::LocalMachine, KEY_ALL_ACCESS, store);
    EXPECT_EQ(again.ReadInteger("Forms/WND_frmMain/Size", "WindowState", 0), 2);
}

TEST(SoftRegistry, NativeStoreLivesInTheUserConfigFolder) {
    test::TempDir dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    {
        // Without a store path, the native QSettings location is used, and that location follows
        // XDG_CONFIG_HOME.
        TSoftRegistry reg("Quendra", RegistryRoot::LocalMachine, KEY_ALL_ACCESS);
        reg.WriteInteger("Forms/WND_x/Size", "Top", 5);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("Quendra/Quendra.conf")));
}
