/*
 * Serves a FakeCatalog over HTTP in the update protocol's text formats. A *_ids.php script lists
 * each active row as id-count, and a *_names.php script answers an Ids= range list with one full
 * line per active identifier. Reindex maps identifiers to vector positions and must follow every
 * change to the catalog, which the constructor and Edit do under mutex_. A per-script override can
 * rewrite a reply after it is built, and NamesRequests reads back the range lists that clients
 * sent.
 */
#include "CatalogServer.h"

#include "update/UpdateProtocol.h"

namespace quendra::test {

// For example, stream 5 with count 1 and filters (1,3) and (2,9) gives "5-1-;1-3;2-9;-" then name,
// site and url joined by \x01. Without filters the part between the dashes is just ";".
std::string StreamNamesLine(const ServerStream& s) {
    std::string line = std::to_string(s.id) + "-" + std::to_string(s.count) + "-;";
    for (const auto& [group, item] : s.filters)
        line += std::to_string(group) + "-" + std::to_string(item) + ";";
    line += "-" + s.name + '\x01' + s.site + '\x01' + s.url;
    return line;
}

// Builds groupCount groups of itemsPerGroup items each, plus streamCount streams whose filters
// point into the first groups.
FakeCatalog GenerateCatalog(int groupCount, int itemsPerGroup, int streamCount,
                            int filtersPerStream) {
    FakeCatalog catalog;
    for (int g = 1; g <= groupCount; ++g) {
        catalog.groups.push_back({g, 1, "Group " + std::to_string(g)});
        for (int i = 0; i < itemsPerGroup; ++i) {
            // Item identifiers run on across groups, so with 400 items per group the first item of
            // group 2 is 401.
            const int id = (g - 1) * itemsPerGroup + i + 1;
            catalog.items.push_back({id, 1, g, "Item " + std::to_string(id)});
        }
    }
    catalog.streams.reserve(std::size_t(streamCount));
    for (int s = 1; s <= streamCount; ++s) {
        ServerStream stream{s,
                            1,
                            {},
                            "Channel " + std::to_string(s) + " - \"live\"",
                            "http://site" + std::to_string(s) + ".example/",
                            "mms://stream" + std::to_string(s) +
                                ".example/live?id=" + std::to_string(s)};
        // Odd-numbered streams get one filter fewer. With 5, stream 1 has 4 filters and stream 2
        // has 5, capped at groupCount.
        const int filters = filtersPerStream - (s % 2); // alternately n and n - 1 filters
        // The item in group g is (s*7+g) mod itemsPerGroup places into that group. For s=1, g=1
        // and 400 items, that gives 0 + 8 + 1 = 9.
        for (int g = 1; g <= std::min(filters, groupCount); ++g)
            stream.filters.emplace_back(g,
                                        (g - 1) * itemsPerGroup + (s * 7 + g) % itemsPerGroup + 1);
        catalog.streams.push_back(std::move(stream));
    }
    return catalog;
}

CatalogServer::CatalogServer(FakeCatalog catalog)
    : catalog_(std::move(catalog)), http_([this](const HttpRequest& r) { return Answer(r); }) {
    // The indexes are built under mutex_, like every other read or write of the catalog.
    std::lock_guard lock(mutex_);
    Reindex();
}

void CatalogServer::Edit(const std::function<void(FakeCatalog&)>& change) {
    std::lock_guard lock(mutex_);
    // The change runs while the lock is held and the indexes are rebuilt before release, so a
    // reply never sees a half-edited catalog.
    change(catalog_);
    Reindex();
}

void CatalogServer::SetOverride(const std::string& script, Override override) {
    std::lock_guard lock(mutex_);
    overrides_[script] = std::move(override);
}

void CatalogServer::ClearOverrides() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

// Keeps the part after "?Ids=" from each recorded request to the given script, in the order the
// requests were recorded.
std::vector<std::string> CatalogServer::NamesRequests(const std::string& script) const {
    std::vector<std::string> lists;
    for (const HttpRequest& r : http_.Requests()) {
        const std::string prefix = "/" + script + "?Ids=";
        if (r.target.rfind(prefix, 0) == 0)
            lists.push_back(r.target.substr(prefix.size()));
    }
    return lists;
}

// Maps each identifier to its position in its vector. A repeated identifier keeps its last
// position.
void CatalogServer::Reindex() {
    groupIndex_.clear();
    itemIndex_.clear();
    streamIndex_.clear();
    for (std::size_t k = 0; k < catalog_.groups.size(); ++k)
        groupIndex_[catalog_.groups[k].id] = k;
    for (std::size_t k = 0; k < catalog_.items.size(); ++k)
        itemIndex_[catalog_.items[k].id] = k;
    for (std::size_t k = 0; k < catalog_.streams.size(); ++k)
        streamIndex_[catalog_.streams[k].id] = k;
}

HttpReply CatalogServer::Answer(const HttpRequest& request) {
    std::string target = request.target;
    // A leading slash is dropped before splitting at "?", so "/get_groups_ids.php" gives that
    // script and an empty query.
    if (!target.empty() && target.front() == '/')
        target.erase(0, 1);
    const std::size_t question = target.find('?');
    const std::string script = target.substr(0, question);
    const std::string query = question == std::string::npos ? "" : target.substr(question + 1);
    HttpReply reply;
    // The override is copied out under the lock and called after release, so it runs without
    // holding mutex_.
    Override override;
    {
        std::lock_guard lock(mutex_);
        if (script.find("_ids.php") != std::string::npos)
            reply.body = IdsAnswer(script);
        else if (script.find("_names.php") != std::string::npos && query.rfind("Ids=", 0) == 0)
            reply.body = NamesAnswer(script, query.substr(4));
        else
            reply = {404, "<html>Not found</html>"};
        const auto found = overrides_.find(script);
        if (found != overrides_.end())
            override = found->second;
    }
    return override ? override(request, std::move(reply)) : reply;
}

std::string CatalogServer::IdsAnswer(const std::string& script) const {
    std::string body;
    // Inactive rows produce no line, and each line ends with catalog_.lineEnd.
    const auto add = [&](int id, int count, bool active) {
        if (active)
            body += std::to_string(id) + "-" + std::to_string(count) + catalog_.lineEnd;
    };
    // An unrecognised ids script gets an empty body with the default reply.
    if (script == "get_groups_ids.php")
        for (const ServerGroup& g : catalog_.groups)
            add(g.id, g.count, g.active);
    else if (script == "get_groupitems_ids.php")
        for (const ServerItem& i : catalog_.items)
            add(i.id, i.count, i.active);
    else if (script == "get_streams_ids.php")
        for (const ServerStream& s : catalog_.streams)
            add(s.id, s.count, s.active);
    return body;
}

std::string CatalogServer::NamesAnswer(const std::string& script, const std::string& query) const {
    std::vector<IdRange> ranges;
    // An unparsable range list gets an empty body, not an error status.
    if (!ParseRangeList(query, ranges))
        return {};
    std::string body;
    for (const IdRange& range : ranges) {
        // Every identifier in every range is looked up, and missing or inactive ones are skipped
        // without a line. Any script other than the groups and items names scripts is answered
        // from streams.
        for (std::int64_t id = range.first; id <= range.last; ++id) {
            if (script == "get_groups_names.php") {
                const auto found = groupIndex_.find(int(id));
                if (found == groupIndex_.end() || !catalog_.groups[found->second].active)
                    continue;
                const ServerGroup& g = catalog_.groups[found->second];
                // A group line is id-count-name.
                body += std::to_string(g.id) + "-" + std::to_string(g.count) + "-" + g.name;
            } else if (script == "get_groupitems_names.php") {
                const auto found = itemIndex_.find(int(id));
                if (found == itemIndex_.end() || !catalog_.items[found->second].active)
                    continue;
                const ServerItem& i = catalog_.items[found->second];
                // An item line is id-count-groupId-name.
                body += std::to_string(i.id) + "-" + std::to_string(i.count) + "-" +
                        std::to_string(i.groupId) + "-" + i.name;
            } else {
                const auto found = streamIndex_.find(int(id));
                if (found == streamIndex_.end() || !catalog_.streams[found->second].active)
                    continue;
                body += StreamNamesLine(catalog_.streams[found->second]);
            }
            body += catalog_.lineEnd;
        }
    }
    return body;
}

} // namespace quendra::test
