// Fetching a radio playlist (.pls, .m3u) over HTTP for the engine that
// cannot follow such playlists itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quendra {

// The body of an http or https address, fetched on a worker thread while the
// calling (user-interface) thread keeps handling events. Nothing when the
// server fails, answers an error status, sends more than kMaxPlaylistBytes,
// redirects to another scheme, or the time runs out.
std::optional<std::string> FetchPlaylistText(const std::string& url,
                                             std::chrono::milliseconds timeout);

} // namespace quendra
