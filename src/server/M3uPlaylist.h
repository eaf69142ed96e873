// Reading of M3U / M3U8 playlists: the #EXTINF line with its attributes and
// title, the #EXTVLCOPT and #EXTGRP lines that belong to it, and the address.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::server {

struct PlaylistEntry {
    std::string tvgId;
    std::string tvgName;
    std::string tvgLogo;
    std::string tvgCountry;
    std::string tvgLanguage;
    std::string groupTitle;
    bool radio = false;
    std::string title; // the text after the comma of #EXTINF
    std::string url;
    std::vector<std::string> vlcOptions; // "http-referrer=..." etc., never part of url
};

struct Playlist {
    std::vector<PlaylistEntry> entries;
};

// Parses playlist text (any of CR LF, LF, CR line ends; an optional UTF-8
// byte-order mark). Never throws on malformed input: what cannot be read is
// left out.
Playlist ParseM3u(std::string_view text);

// The same, handing over one entry at a time, so that a large playlist is
// never held twice.
void ForEachM3uEntry(std::string_view text, const std::function<void(PlaylistEntry&&)>& take);

} // namespace quendra::server
