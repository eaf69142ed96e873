#include "server/CatalogBuilder.h"

#include "server/SourceFetcher.h"
#include "server/TextClean.h"

#include <chrono>
#include <unordered_map>

namespace quendra::server {

namespace {

struct ItemRef {
    int group;
    std::string name;
    std::optional<int> preferredId;
};

std::vector<ItemRef> ItemsOf(const DraftStream& stream) {
    std::vector<ItemRef> items;
    items.push_back({kPlayerGroup, PlayerItemName(stream.engine), stream.engine});
    if (!stream.genre.empty())
        items.push_back({kGenreGroup, stream.genre, std::nullopt});
    if (!stream.country.empty())
        items.push_back({kCountryGroup, stream.country, std::nullopt});
    if (!stream.language.empty())
        items.push_back({kLanguageGroup, stream.language, std::nullopt});
    items.push_back({kStationTypeGroup, stream.radio ? "Radio" : "TV", std::nullopt});
    return items;
}

// Items are one per group and name; names differing only in letter case are
// one item, shown as first met.
std::string ItemKey(int group, const std::string& name) {
    return std::to_string(group) + '\x1f' + AsciiLower(name);
}

void LayOutGroups(IdentityStore& store, CatalogSnapshot& snapshot, BuildReport& report) {
    auto pass = store.Begin(IdentityKind::Group, kGroupCount);
    for (int group = 1; group <= kGroupCount; ++group) {
        std::string name = FilterGroupName(group);
        Identity identity = pass->Assign(std::to_string(group), Fingerprint(name), group);
        snapshot.groups.Add(identity.id, identity.updateCount, name);
    }
    report.groups = pass->Finish();
    snapshot.groups.Finish(pass->Capacity());
}

// Returns the identifier of every item key in use.
std::unordered_map<std::string, int> LayOutItems(IdentityStore& store,
                                                 const std::vector<DraftStream>& streams,
                                                 CatalogSnapshot& snapshot, BuildReport& report) {
    std::unordered_map<std::string, int> ids;
    auto pass = store.Begin(IdentityKind::Item, kEngineWindows);
    for (const DraftStream& stream : streams) {
        for (const ItemRef& item : ItemsOf(stream)) {
            std::string key = ItemKey(item.group, item.name);
            if (ids.count(key))
                continue;
            std::string fields = std::to_string(item.group) + "-" + item.name;
            Identity identity = pass->Assign(key, Fingerprint(fields), item.preferredId);
            snapshot.items.Add(identity.id, identity.updateCount, fields);
            ids.emplace(std::move(key), identity.id);
        }
    }
    report.items = pass->Finish();
    report.itemCount = ids.size();
    snapshot.items.Finish(pass->Capacity());
    return ids;
}

void LayOutStreams(IdentityStore& store, const std::vector<DraftStream>& streams,
                   const std::unordered_map<std::string, int>& itemIds, CatalogSnapshot& snapshot,
                   BuildReport& report) {
    auto pass = store.Begin(IdentityKind::Stream, 0);
    std::string fields;
    for (const DraftStream& stream : streams) {
        fields = ";";
        for (const ItemRef& item : ItemsOf(stream)) {
            fields += std::to_string(item.group) + "-" +
                      std::to_string(itemIds.at(ItemKey(item.group, item.name))) + ";";
        }
        fields += "-" + stream.name + '\x01' + stream.site + '\x01' + stream.url;
        Identity identity = pass->Assign(stream.url, Fingerprint(fields));
        snapshot.streams.Add(identity.id, identity.updateCount, fields);
    }
    report.streams = pass->Finish();
    report.streamCount = streams.size();
    snapshot.streams.Finish(pass->Capacity());
}

} // namespace

std::string BuildReport::Summary() const {
    auto changes = [](const IdentityChanges& c) {
        return std::to_string(c.added) + " new, " + std::to_string(c.changed) + " changed, " +
               std::to_string(c.withdrawn) + " withdrawn";
    };
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds);
    return std::to_string(streamCount) + " streams (" + changes(streams) + "), " +
           std::to_string(itemCount) + " filter items (" + changes(items) + ") from " +
           std::to_string(mapping.entries) + " playlist entries (" +
           std::to_string(mapping.duplicates) + " duplicate addresses, " +
           std::to_string(mapping.rejected) + " without a usable address) in " + time + " s";
}

std::shared_ptr<const CatalogSnapshot> AssignAndLayOut(IdentityStore& store,
                                                       const std::vector<DraftStream>& streams,
                                                       BuildReport& report) {
    auto snapshot = std::make_shared<CatalogSnapshot>();
    LayOutGroups(store, *snapshot, report);
    auto itemIds = LayOutItems(store, streams, *snapshot, report);
    LayOutStreams(store, streams, itemIds, *snapshot, report);
    return snapshot;
}

CatalogBuilder::CatalogBuilder(std::vector<CatalogSource> sources, std::string tablesFolder,
                               PlayerRule rule, const std::string& stateFile)
    : sources_(std::move(sources)), tablesFolder_(std::move(tablesFolder)), rule_(std::move(rule)),
      store_(stateFile) {}

std::shared_ptr<const CatalogSnapshot> CatalogBuilder::Build(BuildReport& report) {
    auto start = std::chrono::steady_clock::now();
    std::optional<ChannelTables> tables;
    if (!tablesFolder_.empty())
        tables = ChannelTables::LoadFolder(tablesFolder_);
    CatalogMapper mapper(rule_, tables ? &*tables : nullptr);
    for (const CatalogSource& source : sources_)
        mapper.Add(ParseM3u(ReadSource(source.location)), source.engine);
    report = BuildReport{};
    report.mapping = mapper.Stats();
    auto snapshot = AssignAndLayOut(store_, mapper.Streams(), report);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return snapshot;
}

} // namespace quendra::server
