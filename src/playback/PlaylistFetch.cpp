#include "playback/PlaylistFetch.h"

#include "playback/EventPump.h"
#include "playback/StreamAddress.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <thread>

namespace quendra {
namespace {

struct CurlEasyCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlEasyCleanup>;

struct FetchState {
    std::string url;
    long timeoutMs = 0;
    std::atomic<bool> finished{false};
    std::atomic<bool> abort{false};
    bool ok = false;
    std::string body;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<FetchState*>(user);
    const size_t bytes = size * count;
    if (state->body.size() + bytes > kMaxPlaylistBytes)
        return 0; // too large for a playlist: ends the transfer with an error
    state->body.append(data, bytes);
    return bytes;
}

int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<FetchState*>(user)->abort.load() ? 1 : 0;
}

void RunFetch(FetchState& state) {
    CurlPtr curl(curl_easy_init());
    if (!curl)
        return;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, state.timeoutMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
    state.ok = curl_easy_perform(c) == CURLE_OK;
}

} // namespace

std::optional<std::string> FetchPlaylistText(const std::string& url,
                                             std::chrono::milliseconds timeout) {
    FetchState state;
    state.url = url;
    state.timeoutMs = static_cast<long>(timeout.count());
    std::thread worker([&state] {
        RunFetch(state);
        state.finished = true;
        WakeEventPump();
    });
    PumpEventsUntil([&state] { return state.finished.load(); }, timeout);
    state.abort = true;
    worker.join();
    if (!state.ok)
        return std::nullopt;
    return std::move(state.body);
}

} // namespace quendra
