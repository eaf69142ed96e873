// The HTTP side: answers the six update scripts under a base path from the
// current catalog snapshot, optionally serves a folder of media files under
// "/media/", and writes one log line per request to stderr.
#pragma once

#include "server/CatalogSnapshot.h"

#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace quendra::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080; // 0: any free port (see Bind)
    std::string basePath = "/";
    std::string mediaDir; // empty: no media
    std::size_t threads = 8;
    std::size_t queueLimit = 64;
    bool logRequests = true;
};

class CatalogServer {
public:
    CatalogServer(ServerOptions options, std::shared_ptr<const CatalogSnapshot> snapshot);
    ~CatalogServer();
    CatalogServer(const CatalogServer&) = delete;
    CatalogServer& operator=(const CatalogServer&) = delete;

    // Binds the listening socket; returns the port. Throws std::runtime_error.
    int Bind();
    // Serves until Stop; returns false when the server could not run.
    bool Run();
    void Stop();
    // True once Run is accepting connections; a Stop before that is lost.
    bool IsRunning() const;

    // Later requests see the new snapshot; running ones finish with theirs.
    void Publish(std::shared_ptr<const CatalogSnapshot> snapshot);
    std::shared_ptr<const CatalogSnapshot> Current() const;

    // The base path as served, always beginning and ending with "/".
    const std::string& BasePath() const { return options_.basePath; }

private:
    void InstallRoutes();

    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    int listenSocket_ = -1;
    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const CatalogSnapshot> snapshot_;
};

// "/", "catalog", "/catalog/" -> "/", "/catalog/", "/catalog/".
std::string NormaliseBasePath(std::string path);

} // namespace quendra::server
