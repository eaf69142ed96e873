// A catalog server really started on 127.0.0.1 (any free port) inside the
// test, over a playlist file the test writes, with its own state file.
#pragma once

#include "TestSupport.h"
#include "server/CatalogBuilder.h"
#include "server/CatalogServer.h"

#include <httplib.h>

#include <memory>
#include <thread>

namespace quendra::server::test {

class RunningServer {
public:
    RunningServer(std::vector<CatalogSource> sources, const std::string& stateFile,
                  std::string tables = {}, PlayerRule rule = {}, std::string basePath = "/")
        : builder_(std::move(sources), std::move(tables), std::move(rule), stateFile) {
        ServerOptions options;
        options.port = 0;
        options.basePath = basePath;
        options.logRequests = false;
        server_ = std::make_unique<CatalogServer>(options, builder_.Build(report_));
        port_ = server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
        while (!server_->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }
    ~RunningServer() {
        server_->Stop();
        thread_.join();
    }

    // Reads the playlists again and publishes the result.
    void Refresh() { server_->Publish(builder_.Build(report_)); }
    const BuildReport& Report() const { return report_; }
    int Port() const { return port_; }

    struct Answer {
        int status = 0;
        std::string body;
    };
    Answer Get(const std::string& path) {
        auto result = client_->Get(path);
        if (!result)
            return {-1, httplib::to_string(result.error())};
        return {result->status, result->body};
    }

    // Every listed row of a table ("groups", "groupitems", "streams") as a
    // client would fetch it: the ids answer, then the names of those ids.
    std::vector<std::string> FetchAll(const std::string& table) {
        std::string ranges;
        for (const std::string& line : Lines(Get("/get_" + table + "_ids.php").body)) {
            std::string id = line.substr(0, line.find('-'));
            ranges += (ranges.empty() ? "" : ",") + id + "-" + id;
        }
        return Lines(Get("/get_" + table + "_names.php?Ids=" + ranges).body);
    }

private:
    CatalogBuilder builder_;
    BuildReport report_;
    std::unique_ptr<CatalogServer> server_;
    int port_ = 0;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace quendra::server::test
