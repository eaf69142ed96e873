// Shared helpers of the catalog tests: temporary folders, the template beside
// the test program, printf-style statement building as the callers do it, and
// hooks that record error boxes and turn the process exit into an exception.
#pragma once

#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/Msg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quendra::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quendra-catalog-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string TemplateBesideTests() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/empty.dat";
}

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(const std::string& file) {
    return std::filesystem::exists(file);
}

// The statements are built the way the program builds them.
inline std::string Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Builds a catalog file from the template beside the tests and the schema.
inline void MakeCatalog(const std::string& file) {
    TemplateDatabaseFileName = TemplateBesideTests();
    std::string error;
    ASSERT_TRUE(CreateDatabase(MakeConnectionString(file), error)) << error;
}

// Every row's fields as text ("NULL" for null), one string per row joined by "|".
inline std::vector<std::string> Rows(CatalogConnection& c, const std::string& sql,
                                     const DbParams& params = {}) {
    std::vector<std::string> rows;
    auto query = OpenQuery(c, sql, true, params);
    for (; !query->Eof(); query->Next()) {
        std::string row;
        for (int i = 0; i < query->FieldCount(); ++i) {
            Field f = query->Fields(i);
            row += (i ? "|" : "") + (f.IsNull() ? std::string("NULL") : f.AsString());
        }
        rows.push_back(row);
    }
    return rows;
}

struct ExitCalled {
    int code;
};

// Records ShowError/ShowInfo texts and makes ExitProcess throw ExitCalled.
class MessageAndExitHooks {
public:
    MessageAndExitHooks() {
        previousHandler_ = SetMessageHandler([this](MessageKind kind, const std::string& text) {
            messages.push_back((kind == MessageKind::Error ? "Error: " : "Info: ") + text);
        });
        previousExit_ = SetExitHook([](int code) { throw ExitCalled{code}; });
    }
    ~MessageAndExitHooks() {
        SetMessageHandler(previousHandler_);
        SetExitHook(previousExit_);
    }
    std::vector<std::string> messages;

private:
    MessageHandler previousHandler_;
    ExitHook previousExit_;
};

} // namespace quendra::test
