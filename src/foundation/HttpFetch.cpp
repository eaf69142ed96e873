/*
 * Downloads a URL into memory with libcurl's easy interface. HttpFetch sets up one handle, and
 * SetOptions points the write and progress callbacks at a Transfer that pairs the caller's options
 * with the result being filled. Collect appends each chunk while enforcing maxBytes. CheckAbort
 * lets another thread cancel the transfer through the options' atomic flag. Only http and https
 * are allowed, including on redirects, and after the transfer a failure, or a status outside 200
 * to 299, sets result.error instead of ok.
 */
#include "foundation/HttpFetch.h"

#include <curl/curl.h>

#include <memory>

namespace quendra {

namespace {

// Cleans up the handle on every return path of HttpFetch.
struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct Transfer {
    const HttpFetchOptions& options;
    HttpFetchResult& result;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The limit is checked before appending, so body never exceeds maxBytes. Example: with a limit
    // of 1000, 900 bytes held and a 200-byte chunk, tooLarge is set and body stays at 900.
    if (transfer->result.body.size() + bytes > transfer->options.maxBytes) {
        transfer->result.tooLarge = true;
        return 0; // makes curl end the transfer with an error
    }
    transfer->result.body.append(data, bytes);
    return bytes;
}

// libcurl calls this during the transfer, and a nonzero return makes it abort with an error.
int CheckAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<Transfer*>(user)->options.abort;
    return abort && abort->load() ? 1 : 0;
}

void SetOptions(CURL* c, const std::string& url, Transfer& transfer, char* errorBuffer) {
    const HttpFetchOptions& options = transfer.options;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, as it must when several threads fetch.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (options.connectTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.totalTimeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    if (!options.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent.c_str());
    if (options.acceptAnyEncoding)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // The buffer is HttpFetch's local array, which lives until the transfer has finished.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (options.abort) {
        // The progress callback runs only when progress reporting is switched on.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckAbort);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }
}

} // namespace

HttpFetchResult HttpFetch(const std::string& url, const HttpFetchOptions& options) {
    // Initialised once, on the first call. If that fails, every call returns an error.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    HttpFetchResult result;
    CurlEasy curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        result.error = "cannot start an HTTP client";
        return result;
    }
    Transfer transfer{options, result};
    char error[CURL_ERROR_SIZE] = {};
    SetOptions(curl.get(), url, transfer, error);
    const CURLcode rc = curl_easy_perform(curl.get());
    // Read even after a failure, so status is 0 when no response arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    if (rc != CURLE_OK) {
        result.error = error[0] ? error : curl_easy_strerror(rc);
        return result;
    }
    // A non-2xx reply counts as a failure, but its body is kept in result.
    if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace quendra
