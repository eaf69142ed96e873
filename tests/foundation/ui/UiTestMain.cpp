// Test main: a QApplication and the foundation pointed at a temporary folder
// (executable folder for theme files, placement store).
#include "UiTestEnvironment.h"

#include "foundation/AppPaths.h"
#include "foundation/SoftRegistry.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quendra::testing {

// Set by main before any test runs; ResetStore builds its file path from it.
QTemporaryDir* TempDir = nullptr;

// The old registry is released before its file is deleted, and a new one is opened on the same
// path, so each call leaves an empty store.
void ResetStore() {
    AppRegistry.reset();
    const QString file = TempDir->path() + "/store.ini";
    QFile::remove(file);
    AppRegistry = std::make_unique<TSoftRegistry>("Quendra", RegistryRoot::CurrentUser,
                                                  KEY_ALL_ACCESS, file.toStdString());
}

} // namespace quendra::testing

int main(int argc, char** argv) {
    QTemporaryDir dir;
    quendra::testing::TempDir = &dir;
    // Config lookups that follow XDG_CONFIG_HOME end up inside the temporary folder.
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    quendra::AppPathOptions paths;
    paths.executablePath = (dir.path() + "/quendra").toStdString();
    paths.forceWritable = 1;
    quendra::InitAppPaths(paths);
    QApplication app(argc, argv);
    quendra::testing::ResetStore();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The registry is released before the temporary folder is removed on return.
    quendra::AppRegistry.reset();
    return result;
}
