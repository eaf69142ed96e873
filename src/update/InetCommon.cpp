/*
 * Runs each HTTP GET of a session as one easy handle driven through the session's curl multi
 * handle, so that Close on another thread can wake the wait and end the transfer. Get builds the
 * handle and its headers, attaches it for the transfer, and loops over perform, info_read and a
 * one-second poll until curl reports the transfer done or the session is closed. It then turns the
 * curl result and HTTP status into a Response. The body goes straight into the caller's buffer
 * through a sink that stops at maxSize and marks the cut. HttpGetToBuffer reads the session out of
 * the shared atomic field for each call, and CloseInternetSession takes it out of that field.
 */
#include "update/InetCommon.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace quendra {

namespace {

constexpr const char* kUserAgent = "Quendra";
constexpr const char* kFormHeader = "Content-Type:application/x-www-form-urlencoded";

// The process-wide curl setup runs once, from whichever session is constructed first.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Keeps an easy handle attached to the multi handle for one transfer.
class MultiAttachment {
public:
    // attached_ records whether the add succeeded, so the destructor removes the handle only then;
    // in Get the attachment is declared after the easy handle and so is destroyed first, removing
    // the handle before it is cleaned up.
    MultiAttachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        attached_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }
    ~MultiAttachment() {
        if (attached_)
            curl_multi_remove_handle(multi_, easy_);
    }
    MultiAttachment(const MultiAttachment&) = delete;
    MultiAttachment& operator=(const MultiAttachment&) = delete;
    bool Attached() const { return attached_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_ = false;
};

struct BodySink {
    char* buffer;
    int maxSize;
    int bytes = 0;
    bool truncated = false;
};

// Copies at most the room left, maxSize minus bytes, so nothing past maxSize is written. Example:
// maxSize 10, 8 bytes stored and a 5-byte chunk gives room 2, so 2 bytes are taken, bytes becomes
// 10, truncated is set and 2 is returned; curl then ends the transfer with CURLE_WRITE_ERROR,
// which Get accepts because truncated is set.
size_t WriteBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const size_t length = size * count;
    const size_t room = static_cast<size_t>(sink->maxSize - sink->bytes);
    const size_t taken = std::min(length, room);
    std::memcpy(sink->buffer + sink->bytes, data, taken);
    sink->bytes += static_cast<int>(taken);
    if (taken < length) {
        // Returning short makes curl stop reading: the rest is not wanted.
        sink->truncated = true;
        return taken;
    }
    return length;
}

// If any append fails, the part of the list built so far is freed and null is returned, which Get
// reports as out of memory.
HeaderList RequestHeaders() {
    curl_slist* list = nullptr;
    for (const char* line :
         {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache", kFormHeader}) {
        curl_slist* grown = curl_slist_append(list, line);
        if (!grown) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = grown;
    }
    return HeaderList(list);
}

void SetRequestOptions(CURL* easy, const std::string& url, curl_slist* headers, BodySink& sink,
                       const InternetSessionOptions& options, char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    const bool secure = url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    // With a stall timeout, both a connect that takes longer and a transfer below one byte per
    // second for that long fail; with 0, curl's own defaults apply.
    if (options.stallTimeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.stallTimeoutSeconds);
    }
    // Keeps curl from using signals for its timeouts, since transfers run on a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    // The sink and the error buffer live on Get's stack, so the handle must not be used after Get
    // returns.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
}

// curl writes a detailed message into the zeroed error buffer when it has one; an empty buffer
// falls back to the generic text for the code.
std::string CurlErrorText(CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

} // namespace

InternetSession::InternetSession(InternetSessionOptions options) : options_(std::move(options)) {
    InitCurlOnce();
    multi_ = curl_multi_init();
}

InternetSession::~InternetSession() {
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// The flag is set before the wakeup, so the loop in Get sees closed_ as soon as its poll returns,
// and any request started later fails at once.
void InternetSession::Close() {
    closed_.store(true);
    if (multi_)
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

InternetSession::Response InternetSession::Get(const std::string& url, char* buffer, int maxSize) {
    Response response;
    if (closed_.load() || !multi_) {
        response.error = "the Internet session is closed";
        return response;
    }
    EasyHandle easy(curl_easy_init());
    HeaderList headers = RequestHeaders();
    if (!easy || !headers) {
        response.error = "out of memory";
        return response;
    }
    // A negative maxSize is treated as 0, so the sink's room arithmetic never goes below zero.
    BodySink sink{buffer, std::max(maxSize, 0)};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SetRequestOptions(easy.get(), url, headers.get(), sink, options_, errorBuffer);

    auto* multi = static_cast<CURLM*>(multi_);
    MultiAttachment attachment(multi, easy.get());
    if (!attachment.Attached()) {
        response.error = "cannot start the request";
        return response;
    }
    // Each round drives the transfer and drains curl's messages. If the transfer is not finished,
    // the round waits up to one second in poll, and Close's wakeup cuts that wait short. A return
    // on closed_ leaves the handle attached, and the attachment's destructor detaches it.
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        if (closed_.load()) {
            response.error = "stopped";
            return response;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // The status is read even on failure so that the Response carries it. A cut body still counts
    // as success when curl's only error is the write error that WriteBody caused by returning
    // short.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    response.truncated = sink.truncated;
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && sink.truncated)) {
        response.error = CurlErrorText(result, errorBuffer);
        return response;
    }
    // A status outside 2xx is a failure even when a body arrived; bytes then stays 0.
    if (response.status < 200 || response.status > 299) {
        response.error = "HTTP status " + std::to_string(response.status);
        return response;
    }
    response.bytes = sink.bytes;
    response.success = true;
    return response;
}

std::shared_ptr<InternetSession> OpenInternetSession(const InternetSessionOptions& options,
                                                     std::string* errorText) {
    auto session = std::make_shared<InternetSession>(options);
    if (!session->Valid()) {
        if (errorText)
            *errorText = "cannot initialise the HTTP client";
        return nullptr;
    }
    return session;
}

// exchange hands the session to one caller only, so two concurrent closers cannot both close it.
void CloseInternetSession(InternetSessionField& field) {
    if (std::shared_ptr<InternetSession> session = field.exchange(nullptr))
        session->Close();
}

std::string ExtractHostName(const std::string& url) {
    std::string text = url;
    const auto blank = [](unsigned char c) { return c <= 32; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    const auto firstKept = std::find_if_not(text.begin(), text.end(), blank);
    text.erase(text.begin(), firstKept);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* scheme : {"http://", "https://"}) {
        if (text.rfind(scheme, 0) == 0) {
            text.erase(0, std::strlen(scheme));
            break;
        }
    }
    text = text.substr(0, text.find_first_of("/?#"));
    const std::size_t at = text.rfind('@');
    if (at != std::string::npos)
        text.erase(0, at + 1);
    if (!text.empty() && text.front() == '[') // [v6 address]:port
        return text.substr(0, text.find(']') + 1);
    return text.substr(0, text.find(':'));
}

int HttpGetToBuffer(InternetSessionField& session, const std::string& url, char* buffer,
                    int maxSize, bool& success, InternetSession::Response* details) {
    success = false;
    InternetSession::Response response;
    // A copy keeps the session alive for this call even if Stop takes it
    // out of the field meanwhile; Stop's Close still ends the transfer.
    if (std::shared_ptr<InternetSession> current = session.load())
        response = current->Get(url, buffer, maxSize);
    else
        response.error = "the Internet session is closed";
    success = response.success;
    // Bytes are reported only on success, so a failed or non-2xx fetch returns 0 even when details
    // records a status.
    const int bytes = response.success ? response.bytes : 0;
    if (details)
        *details = std::move(response);
    return bytes;
}

} // namespace quendra
