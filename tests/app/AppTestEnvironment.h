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

} // namespace quendra::testing

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
