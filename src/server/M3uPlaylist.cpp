/*
 * Reads M3U playlist text into PlaylistEntry values. ForEachM3uEntry splits the text into trimmed
 * lines and parses each #EXTINF into a pending entry. It attaches the #EXTVLCOPT options and the
 * #EXTGRP group to that entry and hands the entry over when an address line arrives. ParseM3u
 * collects those entries into a vector.
 */
#include "server/M3uPlaylist.h"

#include "foundation/TextRoutines.h"

#include "server/TextClean.h"

#include <optional>

namespace quendra::server {

namespace {

// Only the text is lowered, so prefix must be given in lower case; only ASCII letters are folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Calls visit for every line; CR LF, lone CR and lone LF end a line.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        // find_first_of stops at either CR or LF, and a CR directly followed by LF is then skipped
        // as one line end. Consecutive line ends visit empty lines, but a final line end adds no
        // trailing empty line: "a\r\n\nb\n" visits a, an empty line, then b.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

void SetAttribute(PlaylistEntry& entry, const std::string& key, std::string value) {
    // Keys arrive lowered by ParseExtInf. Unknown keys are dropped, and a repeated key keeps its
    // last value.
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
    // The duration is skipped unread, up to the first blank, tab or comma.
    while (i < body.size() && body[i] != ' ' && body[i] != '\t' && body[i] != ',')
        ++i; // duration
    while (i < body.size()) {
        char c = body[i];
        // Quoted values are consumed whole below, so a comma met here is outside quotes. In -1
        // group-title="News, Local",Channel 1 the title is therefore Channel 1.
        if (c == ',') {
            entry.title = std::string(Trim(body.substr(i + 1)));
            break;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        std::size_t keyStart = i;
        // A key ends at =, a blank or a comma. A word without = is skipped, and when it stopped at
        // a comma, the next turn of the loop takes the title.
        while (i < body.size() && body[i] != '=' && body[i] != ' ' && body[i] != ',')
            ++i;
        std::string key = AsciiLower(body.substr(keyStart, i - keyStart));
        if (i >= body.size() || body[i] != '=')
            continue; // a bare word: ignored
        ++i;
        std::string value;
        if (i < body.size() && body[i] == '"') {
            std::size_t close = body.find('"', i + 1);
            // The value runs to the next quote; a quote inside a value has no escape.
            if (close == std::string_view::npos)
                close = body.size(); // unclosed quote: the value runs to the end
            value = std::string(body.substr(i + 1, close - i - 1));
            // With an unclosed quote i moves past the end, which ends the loop with no title.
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

void ForEachM3uEntry(std::string_view text, const std::function<void(PlaylistEntry&&)>& take) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // pending holds the last #EXTINF not yet matched with an address, and a second #EXTINF before
    // an address replaces it.
    std::optional<PlaylistEntry> pending;
    std::string pendingGroup; // from #EXTGRP, which may come before or after #EXTINF
    ForEachLine(text, [&](std::string_view raw) {
        std::string_view line = Trim(raw);
        if (line.empty())
            return;
        if (StartsWithNoCase(line, "#extinf:")) {
            pending = ParseExtInf(line.substr(8));
        } else if (StartsWithNoCase(line, "#extvlcopt:")) {
            // Options that come before any #EXTINF have no entry to attach to and are dropped.
            if (pending)
                pending->vlcOptions.emplace_back(Trim(line.substr(11)));
        } else if (StartsWithNoCase(line, "#extgrp:")) {
            pendingGroup = std::string(Trim(line.substr(8)));
        } else if (line[0] != '#') {
            // An address without a preceding #EXTINF still gives an entry, holding only the url
            // and any #EXTGRP group.
            PlaylistEntry entry = pending ? std::move(*pending) : PlaylistEntry{};
            entry.url = std::string(line);
            // A group-title from #EXTINF wins over #EXTGRP.
            if (entry.groupTitle.empty())
                entry.groupTitle = pendingGroup;
            take(std::move(entry));
            // Both are cleared so that they never carry over to the next address.
            pending.reset();
            pendingGroup.clear();
        }
    });
}

Playlist ParseM3u(std::string_view text) {
    Playlist playlist;
    ForEachM3uEntry(text, [&](PlaylistEntry&& e) { playlist.entries.push_back(std::move(e)); });
    return playlist;
}

} // namespace quendra::server
