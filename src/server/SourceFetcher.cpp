#include "server/SourceFetcher.h"

#include "server/TextClean.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace quendra::server {

namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct Download {
    std::string body;
    bool tooLarge = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    size_t bytes = size * count;
    if (download->body.size() + bytes > kMaxSourceBytes) {
        download->tooLarge = true;
        return 0; // makes curl abort the transfer
    }
    download->body.append(data, bytes);
    return bytes;
}

} // namespace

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
    if (size < 0 || static_cast<std::size_t>(size) > kMaxSourceBytes)
        throw std::runtime_error("cannot read " + path + " (not a file, or too large)");
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), size))
        throw std::runtime_error("cannot read " + path);
    return text;
}

std::string FetchUrl(const std::string& url) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    CurlEasy curl(initialised ? curl_easy_init() : nullptr);
    if (!curl)
        throw std::runtime_error(url + ": cannot start an HTTP client");
    Download download;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, ""); // any the library knows
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "quendra-catalog");
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &download);
    CURLcode rc = curl_easy_perform(curl.get());
    if (download.tooLarge)
        throw std::runtime_error(url + ": larger than " + std::to_string(kMaxSourceBytes) +
                                 " bytes");
    if (rc != CURLE_OK)
        throw std::runtime_error(url + ": " + (error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw std::runtime_error(url + ": HTTP status " + std::to_string(status));
    return std::move(download.body);
}

std::string ReadSource(const std::string& location) {
    return IsRemoteSource(location) ? FetchUrl(location) : ReadLocalFile(location);
}

} // namespace quendra::server
