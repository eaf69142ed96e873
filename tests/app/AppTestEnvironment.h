// Shared state of the main-window tests (set up by AppTestMain.cpp).
#pragma once

#include <QString>

#include <ostream>
#include <string>
#include <vector>

class QTemporaryDir;

namespace quendra::testing {

extern QTemporaryDir* TempDir;
extern std::vector<std::string> Messages; // ShowError/ShowInfo and handler errors

// A fresh, empty placement store.
void ResetStore();

// Closes the catalog connection and deletes the catalog with its WAL files.
void RemoveCatalog();

// What every main-window test starts from: no messages, an empty store, no
// settings file, the small fixture catalog and the default skin.
void StartWithSmallCatalog();

} // namespace quendra::testing

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
