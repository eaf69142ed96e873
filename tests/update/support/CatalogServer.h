// A fake update server: a catalog held in memory, served through the six
// scripts by a TestHttpServer. Tests change the catalog between runs and can
// replace the answer of one script to make it misbehave.
#pragma once

#include "TestHttpServer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quendra::test {

struct ServerGroup {
    int id;
    int count;
    std::string name;
    bool active = true;
};
struct ServerItem {
    int id;
    int count;
    int groupId;
    std::string name;
    bool active = true;
};
struct ServerStream {
    int id;
    int count;
    std::vector<std::pair<int, int>> filters; // (group, item)
    std::string name;
    std::string site;
    std::string url;
    bool active = true;
};

struct FakeCatalog {
    std::vector<ServerGroup> groups;
    std::vector<ServerItem> items;
    std::vector<ServerStream> streams;
    std::string lineEnd = "\r\n";
};

// The line of a stream as the names script sends it.
std::string StreamNamesLine(const ServerStream& s);

// A generated catalog: groups 1..groupCount, itemsPerGroup items in each,
// streamCount streams with one item of each of filtersPerStream groups.
FakeCatalog GenerateCatalog(int groupCount, int itemsPerGroup, int streamCount,
                            int filtersPerStream);

class CatalogServer {
public:
    // Rewrites or replaces the normal answer of one script.
    using Override = std::function<HttpReply(const HttpRequest&, HttpReply normal)>;

    explicit CatalogServer(FakeCatalog catalog = {});

    std::string BaseUrl() const { return http_.BaseUrl(); }
    TestHttpServer& Http() { return http_; }

    // Changes the catalog between runs.
    void Edit(const std::function<void(FakeCatalog&)>& change);
    // script: "get_streams_ids.php", "get_streams_names.php", ...
    void SetOverride(const std::string& script, Override override);
    void ClearOverrides();
    // The range lists of the names requests of one script, in order.
    std::vector<std::string> NamesRequests(const std::string& script) const;

private:
    HttpReply Answer(const HttpRequest& request);
    std::string IdsAnswer(const std::string& script) const;
    std::string NamesAnswer(const std::string& script, const std::string& query) const;
    void Reindex();

    mutable std::mutex mutex_;
    FakeCatalog catalog_;
    std::unordered_map<int, std::size_t> groupIndex_, itemIndex_, streamIndex_;
    std::map<std::string, Override> overrides_;
    TestHttpServer http_;
};

} // namespace quendra::test
