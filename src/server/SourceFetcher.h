// Reading a playlist source: a local file, or an http/https address fetched
// with libcurl (certificates verified, redirects only to http/https, bounded
// size and time).
#pragma once

#include <cstddef>
#include <string>

namespace quendra::server {

// Largest source accepted; a bigger one is refused rather than cut.
constexpr std::size_t kMaxSourceBytes = 512u * 1024 * 1024;

bool IsRemoteSource(const std::string& location);

// Throws std::runtime_error with a message naming the source.
std::string ReadLocalFile(const std::string& path);
std::string FetchUrl(const std::string& url);
std::string ReadSource(const std::string& location);

} // namespace quendra::server
