/*
 * Reads a playlist source into memory as one string, choosing a local file read or an HTTP fetch
 * by the location's scheme prefix. Both paths refuse anything over kMaxSourceBytes instead of
 * truncating it, and every failure throws std::runtime_error whose message names the path or URL.
 */
#include "server/SourceFetcher.h"

#include "foundation/TextRoutines.h"

#include "foundation/HttpFetch.h"
#include "server/TextClean.h"

#include <fstream>
#include <stdexcept>

namespace quendra::server {

bool IsRemoteSource(const std::string& location) {
    std::string lower = AsciiLower(location.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::string ReadLocalFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg returns -1 when no size can be found; that case and a file over kMaxSourceBytes are
    // refused before the buffer is allocated.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxSourceBytes)
        throw std::runtime_error("cannot read " + path + " (not a file, or too large)");
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size))
        throw std::runtime_error("cannot read " + path);
    return text;
}

std::string FetchUrl(const std::string& url) {
    HttpFetchOptions options;
    options.maxBytes = kMaxSourceBytes;
    options.connectTimeoutMs = 20'000;
    options.totalTimeoutMs = 300'000;
    options.userAgent = "quendra-catalog";
    options.acceptAnyEncoding = true;
    HttpFetchResult fetched = HttpFetch(url, options);
    // tooLarge is tested first so an oversized answer reports the limit rather than the generic
    // fetch error.
    if (fetched.tooLarge)
        throw std::runtime_error(url + ": larger than " + std::to_string(kMaxSourceBytes) +
                                 " bytes");
    if (!fetched.ok)
        throw std::runtime_error(url + ": " + fetched.error);
    return std::move(fetched.body);
}

std::string ReadSource(const std::string& location) {
    return IsRemoteSource(location) ? FetchUrl(location) : ReadLocalFile(location);
}

} // namespace quendra::server
