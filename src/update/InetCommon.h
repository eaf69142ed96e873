// HTTP GET of one document into a caller's buffer, on libcurl. A run opens
// one Internet session and keeps it in a session field; closing the session
// from another thread ends a running transfer at once and makes every later
// request fail without touching the network.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace quendra {

struct InternetSessionOptions {
    // A transfer that receives nothing for this long fails; 0 waits for ever.
    long stallTimeoutSeconds = 0;
    // Certificate authority file for https; empty uses the system's store.
    std::string caFile;
};

class InternetSession {
public:
    explicit InternetSession(InternetSessionOptions options);
    ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    bool Valid() const { return multi_ != nullptr; }
    // Any thread. Wakes a running transfer, which then ends with a failure.
    void Close();
    bool Closed() const { return closed_.load(); }

    struct Response {
        int bytes = 0;
        bool success = false;
        bool truncated = false; // the body went on beyond maxSize
        long status = 0;
        std::string error; // why success is false
    };
    // Not thread-safe: one transfer at a time, on the run's worker.
    Response Get(const std::string& url, char* buffer, int maxSize);

private:
    InternetSessionOptions options_;
    void* multi_ = nullptr; // CURLM
    std::atomic<bool> closed_{false};
};

// The field a run keeps its session in. Whoever closes the session takes it
// out of the field and clears it in one atomic exchange.
using InternetSessionField = std::atomic<std::shared_ptr<InternetSession>>;

// Null when no session can be opened; errorText then says why.
std::shared_ptr<InternetSession> OpenInternetSession(const InternetSessionOptions& options = {},
                                                     std::string* errorText = nullptr);

// Takes the session out of the field and closes it if there was one.
void CloseInternetSession(InternetSessionField& field);

// Host of an "http://" or "https://" address (or of a bare "host/path"),
// lower case, without the port.
std::string ExtractHostName(const std::string& url);

// Fetches url with GET into buffer and returns the number of body bytes
// stored (at most maxSize; the byte after them is not written). success is
// false when there is no session, the transfer fails, or the status is not
// 2xx. A body longer than maxSize is cut there with success true and
// details->truncated set.
int HttpGetToBuffer(InternetSessionField& session, const std::string& url, char* buffer,
                    int maxSize, bool& success, InternetSession::Response* details = nullptr);

} // namespace quendra
