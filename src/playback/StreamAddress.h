// Checks on the stream addresses that come from the catalog, and the radio
// playlists (.pls, .m3u) that stations publish in place of a stream address.
// Catalog addresses are untrusted: only network stream schemes are played.
#pragma once

#include <optional>
#include <string>

namespace quendra {

// The scheme in lower case ("http"), or empty when the address has none.
std::string UrlScheme(const std::string& url);

bool IsAllowedStreamScheme(const std::string& url);

// A protocol that a player's source element may speak: the stream schemes
// and the transports under them (tcp, tls, icy), nothing local.
bool IsNetworkSourceProtocol(const std::string& protocol);

// The address as the network libraries expect it: "hls+http://x" becomes
// "http://x" (the engines find HLS by its content).
std::string WithoutHlsPrefix(const std::string& url);

// True when the address's path ends in ".pls" or ".m3u" (not ".m3u8", which
// is an HLS playlist that both engines play themselves).
bool LooksLikeRadioPlaylist(const std::string& url);

enum class PlaylistKind { Hls, Entry, Empty };

struct PlaylistEntry {
    PlaylistKind kind = PlaylistKind::Empty;
    std::string url; // for Entry: the first stream, absolute
};

// The first stream entry of a .pls or .m3u text, resolved against the
// playlist's own address. An HLS playlist is reported as such, to be played
// from its own address.
PlaylistEntry FirstPlaylistEntry(const std::string& text, const std::string& playlistUrl);

inline constexpr std::size_t kMaxPlaylistBytes = 64 * 1024;

} // namespace quendra
