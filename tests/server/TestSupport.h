// Helpers shared by the catalog server tests: a temporary folder, file
// writing, and a parser of names lines written the way the client reads
// them, so the tests check what a client would store.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quendra::server::test {

// mkdtemp replaces XXXXXX with a unique name and creates the folder; the destructor removes it
// with all its contents, ignoring errors. Throws when the folder cannot be made.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quendra-server-XXXXXX").string();
        // pattern.data() gives a writable buffer, which mkdtemp needs to fill in the name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Truncates any existing file. The ASSERT returns only from this helper, so the calling test
// carries on after a failed write.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

// A missing or unreadable file gives an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits on \r\n, \n or a lone \r; a last line without a terminator is kept, blank lines in
// between become empty strings, and a final terminator adds no empty line, so "a\r\n\nb" gives
// "a", "" and "b".
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// A stream line as the client takes it apart; ok is false where the client
// would skip the line.
struct StreamLine {
    bool ok = false;
    int id = 0, count = 0;
    std::vector<std::pair<int, int>> filters;
    std::string name, site, url;
};

// Expects id-count-, then ;-separated a-b filter pairs closed by ";-", then name, site and url
// split by two \x01 bytes; "5-2-;1-3;2-4;-News\x01s\x01u" gives id 5, count 2, filters (1,3) and
// (2,4), name "News", site "s" and url "u".
inline StreamLine ParseStreamLine(const std::string& line) {
    StreamLine s;
    std::size_t d1 = line.find('-');
    // A missing or empty id or count leaves the line not ok.
    if (d1 == std::string::npos || d1 == 0)
        return s;
    std::size_t d2 = line.find('-', d1 + 1);
    if (d2 == std::string::npos || d2 == d1 + 1)
        return s;
    s.id = std::atoi(line.substr(0, d1).c_str());
    s.count = std::atoi(line.substr(d1 + 1, d2 - d1 - 1).c_str());
    std::string rest = line.substr(d2 + 1);
    std::size_t marker = rest.find(";-");
    // A non-numeric id parses as 0 and is rejected the same as a real 0.
    if (marker == std::string::npos || s.id == 0)
        return s;
    // Skips the character after the second dash; with no filters marker is 0, and the guard keeps
    // the length at 0 instead of underflowing.
    std::string pairs = rest.substr(1, marker > 0 ? marker - 1 : 0);
    for (std::size_t p = 0; p < pairs.size();) {
        std::size_t semi = pairs.find(';', p);
        if (semi == std::string::npos)
            semi = pairs.size();
        std::string pair = pairs.substr(p, semi - p);
        std::size_t dash = pair.find('-');
        // A pair without a dash, or starting with one, is dropped; the others parse with atoi, so
        // non-digits give 0.
        if (dash != std::string::npos && dash > 0)
            s.filters.emplace_back(std::atoi(pair.substr(0, dash).c_str()),
                                   std::atoi(pair.substr(dash + 1).c_str()));
        p = semi + 1;
    }
    rest = rest.substr(marker + 2);
    std::size_t b1 = rest.find('\x01');
    if (b1 == std::string::npos)
        return s;
    std::size_t b2 = rest.find('\x01', b1 + 1);
    if (b2 == std::string::npos)
        return s;
    s.name = rest.substr(0, b1);
    s.site = rest.substr(b1 + 1, b2 - b1 - 1);
    s.url = rest.substr(b2 + 1);
    // Only a non-empty url makes the line ok; name and site may be empty.
    s.ok = !s.url.empty();
    return s;
}

} // namespace quendra::server::test
