#pragma once

#include <QFile>
#include <QTemporaryDir>

namespace quendra::testing {

extern QTemporaryDir* TempDir; // AppDir of the tests
void ResetStore();             // a fresh, empty placement store

} // namespace quendra::testing
