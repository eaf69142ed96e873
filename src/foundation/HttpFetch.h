// One document fetched whole with a plain GET over http or https: the
// playlist sources of the catalog server and the radio playlists that the
// player resolves. Certificates are verified, redirects go to http or https
// only, the body is bounded, and a status other than 2xx is a failure.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace quendra {

struct HttpFetchOptions {
    std::size_t maxBytes = 0;                 // a longer body fails the fetch (tooLarge)
    long connectTimeoutMs = 0;                // 0: the library's default
    long totalTimeoutMs = 0;                  // 0: no limit
    std::string userAgent;                    // empty: none sent
    bool acceptAnyEncoding = false;           // let the server compress the body
    const std::atomic<bool>* abort = nullptr; // set from any thread to end the transfer
};

struct HttpFetchResult {
    bool ok = false;
    bool tooLarge = false;
    long status = 0;
    std::string body;
    std::string error; // why ok is false
};

HttpFetchResult HttpFetch(const std::string& url, const HttpFetchOptions& options);

} // namespace quendra
