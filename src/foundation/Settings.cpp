/*
 * Reads and writes single INI values by loading the whole settings file as lines on every call.
 * Locate searches the first section whose name matches. It finds the key's line and the point
 * after the section's last non-blank line. Reads take the value from the key's line. Writes either
 * rewrite that line or insert a new one at the end point, and add a new section at the file's end
 * when needed. Writes go through a temporary file renamed over the target, and one process-wide
 * mutex covers each read and each read-modify-write.
 */
#include "foundation/Settings.h"

#include "foundation/AppPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace quendra {

namespace {

// Without this lock, two writers in this process could both read the old lines, and the later
// rename would drop the other's change. Other processes are not covered by it.
std::mutex& FileMutex() {
    static std::mutex mutex;
    return mutex;
}

const std::string& Resolve(const std::string& fileName) {
    return fileName.empty() ? SettingsFileName : fileName;
}

// Strips spaces, tabs and carriage returns from both ends; a line made only of these gives the
// empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Compares each byte through std::tolower; names of different byte length never match.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Removes a trailing carriage return from each line, so CRLF files parse like LF files. A file
// that cannot be opened gives no lines and sets exists to false.
std::vector<std::string> ReadLines(const std::string& fileName, bool& exists) {
    std::vector<std::string> lines;
    std::ifstream in(fileName, std::ios::binary);
    exists = static_cast<bool>(in);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// "[Name]" -> Name; anything else is not a section line.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return Trim(t.substr(1, t.size() - 2));
}

struct KeyLine {
    std::string key;
    std::string value;
};

// Splits at the first '=', so a value may itself hold '='. Example: " Mode = a=b " gives key
// "Mode" and value "a=b". Lines without '=' and keys starting with ';' or '#' are not keys.
std::optional<KeyLine> ParseKeyLine(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    KeyLine kv{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
    if (kv.key.empty() || kv.key.front() == ';' || kv.key.front() == '#')
        return std::nullopt;
    return kv;
}

// Index of the key's line, if the section holds the key; also where the
// section ends (the line after its last line), or npos when it is absent.
struct Location {
    std::size_t keyLine = std::string::npos;
    std::size_t sectionEnd = std::string::npos;
};

// Works in a single pass: a matching header starts recording, and the next header of any name ends
// the scan. sectionEnd follows the section's last non-blank line, so a new key lands before
// trailing blank lines. For the lines "[A]", "x=1", "", "[B]", sectionEnd is 2. Only the first
// line holding the key is taken.
Location Locate(const std::vector<std::string>& lines, const std::string& section,
                const std::string& key) {
    Location where;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = SectionName(lines[i])) {
            if (inSection)
                return where; // the first matching section wins
            inSection = SameName(*name, section);
            if (inSection)
                where.sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!Trim(lines[i]).empty())
            where.sectionEnd = i + 1;
        auto kv = ParseKeyLine(lines[i]);
        if (kv && where.keyLine == std::string::npos && SameName(kv->key, key))
            where.keyLine = i;
    }
    return where;
}

// A missing file reads as no lines, so the key counts as absent. The value is reparsed from the
// located line, which Locate picks only when that line parses as a key.
std::optional<std::string> ReadRaw(const std::string& section, const std::string& key,
                                   const std::string& fileName) {
    std::lock_guard lock(FileMutex());
    bool exists = false;
    const auto lines = ReadLines(Resolve(fileName), exists);
    const Location where = Locate(lines, section, key);
    if (where.keyLine == std::string::npos)
        return std::nullopt;
    return ParseKeyLine(lines[where.keyLine])->value;
}

// Writes every line, each ending in "\n", to a temporary file named with the process id, then
// renames it over the target. On any failure the temporary file is removed and the target is left
// untouched.
bool ReplaceFile(const std::string& fileName, const std::vector<std::string>& lines) {
    const std::string temp = fileName + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& line : lines)
            out << line << '\n';
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool WriteRaw(const std::string& section, const std::string& key, const std::string& value,
              const std::string& fileName) {
    // Refuses text that would change the file's structure once written: an '=' or line break in
    // the key, brackets or line breaks in the section, or line breaks in the value.
    if (section.empty() || key.empty() || key.find_first_of("=\r\n") != std::string::npos ||
        section.find_first_of("[]\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        return false;
    std::lock_guard lock(FileMutex());
    const std::string& file = Resolve(fileName);
    bool exists = false;
    auto lines = ReadLines(file, exists);
    const Location where = Locate(lines, section, key);
    if (where.keyLine != std::string::npos) {
        // The stored spelling of the key stays; only its value changes.
        lines[where.keyLine] = ParseKeyLine(lines[where.keyLine])->key + "=" + value;
        return ReplaceFile(file, lines);
    }
    const std::string line = key + "=" + value;
    // If the section exists, the key goes after its last non-blank line. If the section is absent,
    // or the file is missing, a new section and the key are appended at the end.
    if (where.sectionEnd != std::string::npos) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(where.sectionEnd), line);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(line);
    }
    return ReplaceFile(file, lines);
}

// Leading optional sign and digits; a value that is no number reads as 0.
int ParseLeadingInt(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping keeps the running value bounded, so long digit strings cannot overflow it.
        if (value > 0xFFFFFFFFLL)
            value = 0xFFFFFFFFLL;
    }
    // The result wraps through 32 bits. For example, "-5" gives -5, "4294967295" and "9999999999"
    // both give -1, and "12abc" gives 12.
    return static_cast<int>(static_cast<std::uint32_t>(negative ? -value : value));
}

// If the byte at the limit is a UTF-8 continuation byte, steps back to the lead byte and cuts
// there, dropping the partial character. A 2-byte character at bytes 2046 and 2047 gives a
// 2046-byte result.
std::string CutToLimit(std::string value) {
    if (value.size() <= kMaxSettingLength)
        return value;
    std::size_t cut = kMaxSettingLength;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut; // do not split a UTF-8 sequence
    value.resize(cut);
    return value;
}

} // namespace

// A key that is present with an empty or non-numeric value reads as 0, not as the default.
int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue,
                   const std::string& fileName) {
    const auto raw = ReadRaw(section, key, fileName);
    return raw ? ParseLeadingInt(*raw) : defaultValue;
}

bool WriteSettingInt(const std::string& section, const std::string& key, int value,
                     const std::string& fileName) {
    return WriteRaw(section, key, std::to_string(value), fileName);
}

std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& fileName) {
    const auto raw = ReadRaw(section, key, fileName);
    // The default is cut to the limit just like a stored value.
    return CutToLimit(raw ? *raw : defaultValue);
}

bool WriteSettingString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName) {
    return WriteRaw(section, key, value, fileName);
}

} // namespace quendra
