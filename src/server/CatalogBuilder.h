// Builds a catalog snapshot from the playlist sources: read every source,
// map the entries, give every row its stable identifier and update count from
// the state file, and lay out the answers.
#pragma once

#include "server/CatalogMapping.h"
#include "server/CatalogSnapshot.h"
#include "server/IdentityStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendra::server {

struct CatalogSource {
    std::string location;      // file path or http(s) address
    std::optional<int> engine; // the source's player engine, overriding the rule
};

struct BuildReport {
    MappingStats mapping;
    IdentityChanges groups, items, streams;
    std::size_t streamCount = 0, itemCount = 0;
    double seconds = 0;
    std::string Summary() const;
};

// Lays out a snapshot from mapped streams, assigning identities in store.
std::shared_ptr<const CatalogSnapshot>
AssignAndLayOut(IdentityStore& store, const std::vector<DraftStream>& streams, BuildReport& report);

class CatalogBuilder {
public:
    CatalogBuilder(std::vector<CatalogSource> sources, std::string tablesFolder, PlayerRule rule,
                   const std::string& stateFile);

    // Reads all sources anew. Throws std::runtime_error when a source or a
    // table cannot be read: a catalog is never published from part of its
    // sources, since that would withdraw the streams of the missing ones.
    std::shared_ptr<const CatalogSnapshot> Build(BuildReport& report);

private:
    std::vector<CatalogSource> sources_;
    std::string tablesFolder_;
    PlayerRule rule_;
    IdentityStore store_;
};

} // namespace quendra::server
