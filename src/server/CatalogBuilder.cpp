/*
 * Turns playlist sources into a catalog snapshot in three passes over an IdentityStore: groups,
 * filter items, then streams. Build reads each source and feeds its M3U entries to a
 * CatalogMapper. It then hands the mapped streams to AssignAndLayOut, which must run items before
 * streams because each stream's record names the item identifiers just assigned. Each pass gives
 * identities, adds records to the snapshot and stores its change counts in the BuildReport.
 */
#include "server/CatalogBuilder.h"

#include "foundation/TextRoutines.h"

#include "server/SourceFetcher.h"
#include "server/TextClean.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>

namespace quendra::server {

namespace {

// The item of a stream in a group; empty when it has none there.
std::string_view ItemName(const DraftStream& stream, int group) {
    switch (group) {
    case kPlayerGroup:
        return PlayerItemName(stream.engine);
    case kGenreGroup:
        return stream.genre;
    case kCountryGroup:
        return stream.country;
    case kLanguageGroup:
        return stream.language;
    default:
        // Any other group number takes Radio or TV from the stream's radio flag, so that group is
        // never empty.
        return stream.radio ? "Radio" : "TV";
    }
}

// Items are one per group and name; names differing only in letter case are
// one item, shown as first met.
std::string ItemKey(int group, std::string_view name) {
    // The unit separator keeps the group and the name apart, e.g. group 3 and "News" give "3", the
    // separator and "news".
    return std::to_string(group) + '\x1f' + AsciiLower(name);
}

// A stream's item identifier in each group (index: group), 0 for none.
using StreamItems = std::array<int, kGroupCount + 1>;

void LayOutGroups(IdentityStore& store, CatalogSnapshot& snapshot, BuildReport& report) {
    // Each group is keyed by its number and offers that number as its identifier; the fingerprint
    // of its name lets the store see whether its content changed.
    auto pass = store.Begin(IdentityKind::Group, kGroupCount);
    for (int group = 1; group <= kGroupCount; ++group) {
        std::string name = FilterGroupName(group);
        Identity identity = pass->Assign(std::to_string(group), Fingerprint(name), group);
        snapshot.groups.Add(identity.id, identity.updateCount, name);
    }
    report.groups = pass->Finish();
    snapshot.groups.Finish(pass->Capacity());
}

std::vector<StreamItems> LayOutItems(IdentityStore& store, const std::vector<DraftStream>& streams,
                                     CatalogSnapshot& snapshot, BuildReport& report) {
    // One zeroed row per stream, so groups in which a stream has no item read 0.
    std::vector<StreamItems> result(streams.size(), StreamItems{});
    // Looked up by the exact text first, which spares most streams the
    // case-folded key.
    std::unordered_map<std::string, int> byExactName, byKey;
    std::string exact;
    auto pass = store.Begin(IdentityKind::Item, kEngineWindows);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        for (int group = 1; group <= kGroupCount; ++group) {
            std::string_view name = ItemName(streams[i], group);
            if (name.empty())
                continue;
            // The exact key is one digit for the group followed by the raw name, e.g. group 4 and
            // "English" give "4English".
            exact.assign(1, static_cast<char>('0' + group));
            exact.append(name);
            auto found = byExactName.find(exact);
            if (found == byExactName.end()) {
                std::string key = ItemKey(group, name);
                auto known = byKey.find(key);
                // Only a case-folded name not met before gets an identity; its record text keeps
                // the first spelling met, e.g. "2-News".
                if (known == byKey.end()) {
                    std::string fields = std::to_string(group) + "-" + std::string(name);
                    std::optional<int> preferred;
                    // In the player group the stream's engine number is offered as the preferred
                    // identifier.
                    if (group == kPlayerGroup)
                        preferred = streams[i].engine;
                    Identity identity = pass->Assign(key, Fingerprint(fields), preferred);
                    snapshot.items.Add(identity.id, identity.updateCount, fields);
                    known = byKey.emplace(std::move(key), identity.id).first;
                }
                // Every new spelling is cached against the identifier of its case-folded key, so
                // "news" met after "News" reuses the same item.
                found = byExactName.emplace(exact, known->second).first;
            }
            result[i][group] = found->second;
        }
    }
    report.items = pass->Finish();
    // Counts distinct case-folded items, not spellings.
    report.itemCount = byKey.size();
    snapshot.items.Finish(pass->Capacity());
    return result;
}

void LayOutStreams(IdentityStore& store, const std::vector<DraftStream>& streams,
                   const std::vector<StreamItems>& items, CatalogSnapshot& snapshot,
                   BuildReport& report) {
    auto pass = store.Begin(IdentityKind::Stream, 0);
    std::size_t bytes = 0;
    // The reservation estimate is the three text fields plus 64 bytes per stream for the item list
    // and separators.
    for (const DraftStream& stream : streams)
        bytes += stream.name.size() + stream.site.size() + stream.url.size() + 64;
    snapshot.streams.Reserve(streams.size(), bytes);
    std::string fields;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const DraftStream& stream = streams[i];
        // The record lists each group and item as "group-id;" after a leading ";", then "-" and
        // the name, site and address joined by \x01; items 1 to 5 and 3 to 12 give
        // ";1-5;3-12;-Name\x01site\x01url".
        fields = ";";
        for (int group = 1; group <= kGroupCount; ++group) {
            if (items[i][group] == 0)
                continue;
            fields += std::to_string(group);
            fields += '-';
            fields += std::to_string(items[i][group]);
            fields += ';';
        }
        fields += '-';
        fields += stream.name;
        fields += '\x01';
        fields += stream.site;
        fields += '\x01';
        fields += stream.url;
        // Streams are identified by their address, while the fingerprint covers every field,
        // including the item identifiers.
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
    // Two decimals, e.g. 1.234 seconds prints as 1.23.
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
    auto items = LayOutItems(store, streams, *snapshot, report);
    LayOutStreams(store, streams, items, *snapshot, report);
    return snapshot;
}

CatalogBuilder::CatalogBuilder(std::vector<CatalogSource> sources, std::string tablesFolder,
                               PlayerRule rule, const std::string& stateFile)
    : sources_(std::move(sources)), tablesFolder_(std::move(tablesFolder)), rule_(std::move(rule)),
      store_(stateFile) {}

std::shared_ptr<const CatalogSnapshot> CatalogBuilder::Build(BuildReport& report) {
    auto start = std::chrono::steady_clock::now();
    std::optional<ChannelTables> tables;
    // An empty folder name leaves the mapper with no channel tables.
    if (!tablesFolder_.empty())
        tables = ChannelTables::LoadFolder(tablesFolder_);
    CatalogMapper mapper(rule_, tables ? &*tables : nullptr);
    for (const CatalogSource& source : sources_) {
        std::string text = ReadSource(source.location);
        // An entry takes at least two lines.
        mapper.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) / 2);
        // Each source's entries are mapped with that source's engine.
        ForEachM3uEntry(text, [&](PlaylistEntry&& entry) { mapper.Add(entry, source.engine); });
    }
    // The report is reset only after all sources are read, then filled from the mapper's
    // statistics and the three passes. The time covers both reading and layout.
    report = BuildReport{};
    report.mapping = mapper.Stats();
    auto snapshot = AssignAndLayOut(store_, mapper.Streams(), report);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return snapshot;
}

} // namespace quendra::server
