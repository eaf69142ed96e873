#include "server/CatalogServer.h"

#include "server/BoundedThreadPool.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace quendra::server {

namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

struct Script {
    const char* name;
    CatalogTable table;
    bool names;
};

constexpr Script kScripts[] = {
    {"get_groups_ids.php", CatalogTable::Groups, false},
    {"get_groups_names.php", CatalogTable::Groups, true},
    {"get_groupitems_ids.php", CatalogTable::Items, false},
    {"get_groupitems_names.php", CatalogTable::Items, true},
    {"get_streams_ids.php", CatalogTable::Streams, false},
    {"get_streams_names.php", CatalogTable::Streams, true},
};

// Start of the request being handled on this worker thread and the size of
// an answer sent without a copy into the response body, for the log.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local std::size_t providedBytes = 0;

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void LogRequest(const httplib::Request& req, const httplib::Response& res) {
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStart)
            .count();
    std::string target = req.path;
    if (!req.params.empty()) {
        std::string query;
        for (const auto& [key, value] : req.params)
            query += (query.empty() ? "?" : "&") + key + "=" + value;
        target += query;
    }
    if (target.size() > 100) // range lists run to thousands of characters
        target = target.substr(0, 97) + "...";
    std::fprintf(stderr, "%s %s \"%s %s\" %d %zu bytes %.1f ms\n", Timestamp().c_str(),
                 req.remote_addr.c_str(), req.method.c_str(), target.c_str(), res.status,
                 std::max(res.body.size(), providedBytes), ms);
}

// Sends text that lives in the snapshot without copying it; the snapshot is
// kept alive until the answer is written.
void SendShared(httplib::Response& res, std::shared_ptr<const CatalogSnapshot> snapshot,
                const std::string& text) {
    providedBytes = text.size();
    res.set_content_provider(
        text.size(), kTextType,
        [snapshot, &text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(text.data() + offset, length);
        });
}

} // namespace

std::string NormaliseBasePath(std::string path) {
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    if (path.back() != '/')
        path.push_back('/');
    return path;
}

CatalogServer::CatalogServer(ServerOptions options, std::shared_ptr<const CatalogSnapshot> snapshot)
    : options_(std::move(options)), http_(std::make_unique<httplib::Server>()),
      snapshot_(std::move(snapshot)) {
    options_.basePath = NormaliseBasePath(options_.basePath);
    InstallRoutes();
}

CatalogServer::~CatalogServer() {
    Stop();
}

void CatalogServer::Publish(std::shared_ptr<const CatalogSnapshot> snapshot) {
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(snapshot);
}

std::shared_ptr<const CatalogSnapshot> CatalogServer::Current() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

void CatalogServer::InstallRoutes() {
    std::size_t threads = options_.threads, queueLimit = options_.queueLimit;
    http_->new_task_queue = [threads, queueLimit] {
        return new BoundedThreadPool(threads, queueLimit);
    };
    // The library's default also sets SO_REUSEPORT, which lets a second
    // server bind the same port and take part of the requests with its own
    // catalog. Only a quick restart over old connections is allowed here.
    http_->set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    http_->set_keep_alive_max_count(100);
    http_->set_keep_alive_timeout(2); // an idle connection must not hold a worker for long
    http_->set_read_timeout(10);
    http_->set_write_timeout(30);
    http_->set_payload_max_length(64 * 1024);
    if (!options_.mediaDir.empty() && !http_->set_mount_point("/media", options_.mediaDir))
        throw std::runtime_error("media folder not found: " + options_.mediaDir);
    // Types the library does not know; players look at them before the bytes.
    const std::pair<const char*, const char*> mediaTypes[] = {
        {"ts", "video/mp2t"},       {"m3u8", "application/vnd.apple.mpegurl"},
        {"mp3", "audio/mpeg"},      {"aac", "audio/aac"},
        {"m4a", "audio/mp4"},       {"mkv", "video/x-matroska"},
        {"m3u", "audio/x-mpegurl"}, {"pls", "audio/x-scpls"},
    };
    for (const auto& [extension, type] : mediaTypes)
        http_->set_file_extension_and_mimetype_mapping(extension, type);
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = std::chrono::steady_clock::now();
        providedBytes = 0;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (options_.logRequests)
        http_->set_logger(LogRequest);

    // One handler for every path: the base path is the user's text and must
    // not be read as a pattern.
    http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string& base = options_.basePath;
        if (req.path.compare(0, base.size(), base) == 0) {
            std::string script = req.path.substr(base.size());
            for (const Script& s : kScripts) {
                if (script != s.name)
                    continue;
                auto snapshot = Current();
                const AnswerTable& table = snapshot->Table(s.table);
                if (!s.names) {
                    SendShared(res, snapshot, table.IdsAnswer());
                    return;
                }
                RangeListResult ranges =
                    ParseRangeList(req.get_param_value("Ids"), table.Capacity());
                if (!ranges.ok) {
                    res.status = 400;
                    res.set_content("Bad Ids: " + ranges.error + "\n", kTextType);
                    return;
                }
                res.body = table.NamesAnswer(ranges.ranges);
                res.set_header("Content-Type", kTextType);
                return;
            }
        }
        res.status = 404;
        res.set_content("Not found\n", kTextType);
    });
}

int CatalogServer::Bind() {
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host);
        if (port < 0)
            throw std::runtime_error("cannot listen on " + options_.host);
    } else if (!http_->bind_to_port(options_.host, port)) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port) +
                                 " (address in use or not available)");
    }
    // The library listens with a backlog of 5; many clients starting at once
    // would see refused or retried connections. Listening again only
    // enlarges the backlog.
    if (listenSocket_ >= 0)
        ::listen(listenSocket_, SOMAXCONN);
    options_.port = port;
    return port;
}

bool CatalogServer::Run() {
    return http_->listen_after_bind();
}

bool CatalogServer::IsRunning() const {
    return http_->is_running();
}

void CatalogServer::Stop() {
    if (http_)
        http_->stop();
}

} // namespace quendra::server
