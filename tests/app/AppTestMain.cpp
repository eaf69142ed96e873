// Test main for the main window: a QApplication, and the foundation pointed
// at a temporary folder (catalog, settings file and placement store), with
// message boxes and process exits recorded instead of shown.
#include "AppTestEnvironment.h"
#include "CatalogFixture.h"

#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/CurrentSkin.h"
#include "foundation/Msg.h"
#include "foundation/SoftRegistry.h"
#include "foundation/ui/MessageBoxes.h"
#include "foundation/ui/ProjectForms.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace quendra::testing {

QTemporaryDir* TempDir = nullptr;
std::vector<std::string> Messages;

// Frees the current store before deleting its file, then recreates it on the same file, so each
// test starts from an empty store.
void ResetStore() {
    AppRegistry.reset();
    std::remove((TempDir->path() + "/store.ini").toStdString().c_str());
    AppRegistry =
        std::make_unique<TSoftRegistry>("Quendra", RegistryRoot::CurrentUser, KEY_ALL_ACCESS,
                                        (TempDir->path() + "/store.ini").toStdString());
}

// Closes the connection first, then deletes the catalog and its side files, so the next catalog is
// built from nothing.
void RemoveCatalog() {
    if (DbConnection)
        DbConnection->Close();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((DatabaseFileName + suffix).c_str());
}

// Order matters: Messages and the store are reset first, then the settings file and old catalog
// are removed before the fixture is written.
void StartWithSmallCatalog() {
    Messages.clear();
    ResetStore();
    std::remove(SettingsFileName.c_str());
    RemoveCatalog();
    fixture::CreateSmallCatalog(DatabaseFileName);
    CurrentSkin = WinXP;
    CurrentSkinFile.clear();
    DeferFormSkin = true;
}

} // namespace quendra::testing

int main(int argc, char** argv) {
    QTemporaryDir dir;
    quendra::testing::TempDir = &dir;
    // Points the XDG config and data folders into the temporary folder, so the tests never read or
    // write the user's own folders.
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    quendra::AppPathOptions paths;
    paths.executablePath = (dir.path() + "/quendra").toStdString();
    paths.forceWritable = 1;
    quendra::InitAppPaths(paths);
    // Runs after InitAppPaths and TempDir are set, since the store file lives in the temporary
    // folder.
    quendra::testing::ResetStore();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quendra");
    // Message boxes and handler errors are appended to Messages instead of shown; each test's
    // TearDown expects the list to be empty.
    quendra::SetMessageHandler([](quendra::MessageKind, const std::string& text) {
        quendra::testing::Messages.push_back(text);
    });
    quendra::SetHandlerErrorReporter(
        [](const std::string& text) { quendra::testing::Messages.push_back(text); });
    // An exit request throws, so it fails the current test instead of ending the whole test
    // process.
    quendra::SetExitHook(
        [](int code) { throw std::runtime_error("process exit " + std::to_string(code)); });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The store is freed before `dir` is destroyed at return, while its file's folder still
    // exists.
    quendra::AppRegistry.reset();
    return result;
}
