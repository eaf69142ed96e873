/*
 * Loads the whole file into memory and scans every occurrence of the opening marker. The bytes
 * after each one are parsed as Key=Value lines up to the closing marker. The first candidate that
 * parses supplies ProductVersion and FileVersion, and malformed candidates are skipped. Any
 * exception while reading becomes a false result.
 */
#include "foundation/VersionInfo.h"

#include "foundation/AppPaths.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

namespace quendra {

namespace {

constexpr std::string_view kOpen = "\x7fQVB1{";
constexpr std::string_view kClose = "}QVB1";
constexpr std::size_t kMaxBlockBody = 1024;

// Key=Value lines up to the closing marker; nothing else is allowed inside,
// so the reader's own copy of the opening marker is never taken for a block.
std::optional<std::map<std::string, std::string>> ParseBlock(std::string_view body) {
    // The closing marker must appear within the first 1024 bytes after the opening marker, or the
    // candidate is skipped.
    const auto end = body.substr(0, kMaxBlockBody).find(kClose);
    if (end == std::string_view::npos)
        return std::nullopt;
    std::map<std::string, std::string> values;
    std::string_view rest = body.substr(0, end);
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        // Every line, the last included, must end in a newline before the closing marker.
        if (newline == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = rest.substr(0, newline);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return std::nullopt;
        // A control byte anywhere in a line, like an empty key, makes the whole block invalid.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32)
                return std::nullopt;
        // emplace keeps the first value of a repeated key.
        values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
        rest.remove_prefix(newline + 1);
    }
    return values;
}

} // namespace

bool ReadVersionInfo(std::string& productVersion, std::string& fileVersion,
                     const std::string& fileName) {
    try {
        const std::string path = fileName.empty() ? ExecutablePath() : fileName;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        const std::string data((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // Resumes one byte after each rejected candidate's start.
        for (auto at = data.find(kOpen); at != std::string::npos; at = data.find(kOpen, at + 1)) {
            const auto values = ParseBlock(std::string_view(data).substr(at + kOpen.size()));
            if (!values)
                continue;
            if (auto it = values->find("ProductVersion"); it != values->end())
                productVersion = it->second;
            if (auto it = values->find("FileVersion"); it != values->end())
                fileVersion = it->second;
            // A block with no lines, or with neither key, still returns true and leaves the
            // outputs unchanged.
            return true;
        }
        return false;
    } catch (...) {
        return false; // an unreadable or huge file is reported as "no version"
    }
}

} // namespace quendra
