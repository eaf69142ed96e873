/*
 * Runs a blocking HTTP fetch on a worker thread while the calling thread handles events until the
 * worker reports completion or the timeout passes. The worker writes its result into a FetchState
 * on the caller's stack, and the caller reads it only after joining the worker.
 */
#include "playback/PlaylistFetch.h"

#include "playback/EventPump.h"
#include "playback/StreamAddress.h"

#include "foundation/HttpFetch.h"

#include <atomic>
#include <memory>
#include <thread>

namespace quendra {
namespace {

// finished and abort are read and written across threads, so they are atomic; ok and body are read
// only after join.
struct FetchState {
    std::string url;
    long timeoutMs = 0;
    std::atomic<bool> finished{false};
    std::atomic<bool> abort{false};
    bool ok = false;
    std::string body;
};

void RunFetch(FetchState& state) {
    HttpFetchOptions options;
    options.maxBytes = kMaxPlaylistBytes; // too large for a playlist: a failure
    options.totalTimeoutMs = state.timeoutMs;
    options.abort = &state.abort;
    HttpFetchResult fetched = HttpFetch(state.url, options);
    state.ok = fetched.ok;
    state.body = std::move(fetched.body);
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
    // Set even after success; after a timeout it tells the fetch to stop so that join can return.
    state.abort = true;
    worker.join();
    if (!state.ok)
        return std::nullopt;
    return std::move(state.body);
}

} // namespace quendra
