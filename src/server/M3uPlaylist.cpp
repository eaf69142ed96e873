#include "server/M3uPlaylist.h"

#include "server/TextClean.h"

#include <optional>

namespace quendra::server {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

// Splits at CR LF, lone CR or lone LF; a final line end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

void SetAttribute(PlaylistEntry& entry, const std::string& key, std::string value) {
    if (key == "tvg-id")
        entry.tvgId = std::move(value);
    else if (key == "tvg-name")
        entry.tvgName = std::move(value);
    else if (key == "tvg-logo")
        entry.tvgLogo = std::move(value);
    else if (key == "tvg-country")
        entry.tvgCountry = std::move(value);
    else if (key == "tvg-language")
        entry.tvgLanguage = std::move(value);
    else if (key == "group-title")
        entry.groupTitle = std::move(value);
    else if (key == "radio")
        entry.radio = AsciiLower(Trim(value)) == "true";
}

// "#EXTINF:-1 key="value" key2=value2,Title": the duration, then attributes
// up to the first comma that stands outside quotes, then the title.
PlaylistEntry ParseExtInf(std::string_view body) {
    PlaylistEntry entry;
    std::size_t i = 0;
    while (i < body.size() && body[i] != ' ' && body[i] != '\t' && body[i] != ',')
        ++i; // duration
    while (i < body.size()) {
        char c = body[i];
        if (c == ',') {
            entry.title = std::string(Trim(body.substr(i + 1)));
            break;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        std::size_t keyStart = i;
        while (i < body.size() && body[i] != '=' && body[i] != ' ' && body[i] != ',')
            ++i;
        std::string key = AsciiLower(body.substr(keyStart, i - keyStart));
        if (i >= body.size() || body[i] != '=')
            continue; // a bare word: ignored
        ++i;
        std::string value;
        if (i < body.size() && body[i] == '"') {
            std::size_t close = body.find('"', i + 1);
            if (close == std::string_view::npos)
                close = body.size(); // unclosed quote: the value runs to the end
            value = std::string(body.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t valueStart = i;
            while (i < body.size() && body[i] != ' ' && body[i] != ',')
                ++i;
            value = std::string(body.substr(valueStart, i - valueStart));
        }
        SetAttribute(entry, key, std::move(value));
    }
    return entry;
}

} // namespace

Playlist ParseM3u(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Playlist playlist;
    std::optional<PlaylistEntry> pending;
    std::string pendingGroup; // from #EXTGRP, which may come before or after #EXTINF
    for (std::string_view raw : SplitLines(text)) {
        std::string_view line = Trim(raw);
        if (line.empty())
            continue;
        if (StartsWithNoCase(line, "#extinf:")) {
            pending = ParseExtInf(line.substr(8));
        } else if (StartsWithNoCase(line, "#extvlcopt:")) {
            if (pending)
                pending->vlcOptions.emplace_back(Trim(line.substr(11)));
        } else if (StartsWithNoCase(line, "#extgrp:")) {
            pendingGroup = std::string(Trim(line.substr(8)));
        } else if (line[0] == '#') {
            continue;
        } else {
            PlaylistEntry entry = pending ? std::move(*pending) : PlaylistEntry{};
            entry.url = std::string(line);
            if (entry.groupTitle.empty())
                entry.groupTitle = pendingGroup;
            playlist.entries.push_back(std::move(entry));
            pending.reset();
            pendingGroup.clear();
        }
    }
    return playlist;
}

} // namespace quendra::server
