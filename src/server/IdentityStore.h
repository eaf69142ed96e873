// The server's state file: every group, item and stream ever published keeps
// its identifier, the fingerprint of its last published data, its update
// count and whether it is published now. A row whose data changes, or that
// comes back after being withdrawn, gets a higher count; a withdrawn row
// keeps its identifier for the day it returns.
#pragma once

#include "server/SqliteHandle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace quendra::server {

enum class IdentityKind : int { Group = 1, Item = 2, Stream = 3 };

struct Identity {
    int id = 0;
    int updateCount = 0;
};

struct IdentityChanges {
    int added = 0;
    int changed = 0; // data changed, or returned after withdrawal
    int withdrawn = 0;
};

class IdentityStore {
public:
    explicit IdentityStore(const std::string& stateFile); // throws SqliteError
    ~IdentityStore();

    // One pass over a kind: Assign every row published now, then Finish,
    // which withdraws the rows not assigned in this pass. The pass writes in
    // one transaction, committed by Finish.
    class Pass {
    public:
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        // preferredId: for rows whose number is fixed (the well-known groups
        // and player items); ignored once the key has an identifier.
        Identity Assign(const std::string& key, std::uint64_t fingerprint,
                        std::optional<int> preferredId = std::nullopt);
        IdentityChanges Finish();
        // The highest identifier ever given in this kind.
        int Capacity() const { return maxId_; }

    private:
        friend class IdentityStore;
        Pass(SqliteDb& db, IdentityKind kind, int reservedUpTo);

        struct Known {
            int id;
            std::int64_t fingerprint;
            int updateCount;
            bool present;
            bool seen = false;
        };
        SqliteDb& db_;
        IdentityKind kind_;
        SqliteTransaction transaction_;
        SqliteStatement insert_, update_, withdraw_;
        std::unordered_map<std::string, Known> known_;
        int maxId_ = 0;
        IdentityChanges changes_;
    };

    // reservedUpTo: identifiers up to this value are only given as preferred ids.
    std::unique_ptr<Pass> Begin(IdentityKind kind, int reservedUpTo);

private:
    SqliteDb db_;
};

} // namespace quendra::server
