// One catalog update run: the three synchronisation passes (filter groups,
// filter items, streams) against the update server, writing through a
// connection of its own. The update window's worker and the headless command
// both run it; they differ only in how they show the status lines.
#pragma once

#include "update/InetCommon.h"
#include "update/UpdateProtocol.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quendra {

class CatalogConnection;

inline constexpr int kMaxAnswerSize = 5 * 1024 * 1024;
// Names requests: identifiers per request and URL length, which common HTTP
// servers accept.
inline constexpr std::size_t kMaxIdsPerRequest = 2000;
inline constexpr std::size_t kMaxRequestUrlLength = 8000;

// Where a run reports. Called on the run's own thread.
class UpdateReporter {
public:
    virtual ~UpdateReporter() = default;
    virtual void PostStatus(const std::string& text) = 0;
    // Rows stored so far in the current names step, of changedCount.
    virtual void PostProgress(int progressCount, int changedCount) = 0;
};

struct UpdateRunResult {
    bool failed = false;  // a failure line was posted; the catalog may be incomplete
    bool stopped = false; // the terminated flag ended the run early
    int modifiedCount = 0;
};

enum class CatalogTable { FilterGroups, GroupItems, Streams };

struct UpdatePass {
    CatalogTable table;
    const char* tableName;
    const char* idColumn;
    const char* idsStatus;
    const char* idsScript;
    const char* namesScript;
    const char* namesStatus; // "%d" stands for ChangedCount
    const char* namesWhat;   // for the failure line of the names step
};

const UpdatePass& PassFor(CatalogTable table);

class CatalogUpdate {
public:
    // baseUrl ends in "/"; terminated is the worker's flag, session its field
    // (both also written by Stop on another thread).
    CatalogUpdate(CatalogConnection& db, std::string baseUrl, UpdateReporter& reporter,
                  std::atomic<bool>& terminated, InternetSessionField& session,
                  InternetSessionOptions sessionOptions = {});
    ~CatalogUpdate();

    // The whole run: status lines, session, the three passes, the last line.
    UpdateRunResult Execute();

    // The steps, usable on their own with a session already in the field.
    void UpdateGroups() { RunPass(PassFor(CatalogTable::FilterGroups)); }
    void UpdateItems() { RunPass(PassFor(CatalogTable::GroupItems)); }
    void UpdateStreams() { RunPass(PassFor(CatalogTable::Streams)); }
    // An ids answer cut at kMaxAnswerSize is a failure.
    bool ReadIdList(const std::string& script);
    // A cut names answer loses its last, incomplete line.
    bool ReadNameList(const std::string& text);
    // Makes withdrawn rows inactive, makes rows listed again active, and
    // collects the ranges of new and changed identifiers.
    void CollectChangedIds(const UpdatePass& pass);
    // The server's count is above the stored one (-1 for a row not stored),
    // as of the pass's snapshot of the table.
    bool IsNewer(std::int32_t id, std::int32_t serverCount) const;

    const std::vector<std::int32_t>& ServerIds() const { return serverIds_; }
    const std::vector<std::int32_t>& ServerCounts() const { return serverCounts_; }
    const std::vector<std::string_view>& NameLines() const { return nameLines_; }
    const std::string& RequestIds() const { return requestIds_; }
    int ChangedCount() const { return changedCount_; }
    int ModifiedCount() const { return modifiedCount_; }
    int ProgressCount() const { return progressCount_; }
    bool Failed() const { return failed_; }

private:
    struct LocalRow {
        std::int32_t count;
        bool active;
    };
    class CommitBatch;

    void RunPass(const UpdatePass& pass);
    void ReadIds(const UpdatePass& pass);
    void LoadNames(const UpdatePass& pass);
    bool LoadNameRequest(const UpdatePass& pass, const std::string& ranges, bool& statusPosted);
    void StoreLine(const UpdatePass& pass, std::string_view line);
    void StoreGroup(std::string_view line);
    void StoreItem(std::string_view line);
    void StoreStream(std::string_view line);
    void RewriteStreamFilters(std::int32_t streamId, std::string_view filterPairs);
    bool RowExists(std::int32_t id);
    void RowStored();
    void PostProgressThrottled(bool force);
    void LoadLocalRows(const UpdatePass& pass);
    bool Fetch(const std::string& url, int& bytes, bool& truncated);
    void Fail(const std::string& line);
    bool Terminated() const { return terminated_.load(); }

    CatalogConnection& db_;
    std::string baseUrl_;
    UpdateReporter& reporter_;
    std::atomic<bool>& terminated_;
    InternetSessionField& session_;
    InternetSessionOptions sessionOptions_;
    std::unique_ptr<CommitBatch> batch_;

    std::vector<char> buffer_;
    std::vector<std::int32_t> serverIds_;
    std::vector<std::int32_t> serverCounts_;
    std::vector<std::string_view> nameLines_;
    std::vector<IdRange> requestRanges_;
    std::string requestIds_;
    std::unordered_map<std::int32_t, LocalRow> localRows_;
    std::vector<FilterPair> pairs_;
    int changedCount_ = 0;
    int modifiedCount_ = 0;
    int progressCount_ = 0;
    int postedProgress_ = -1;
    std::chrono::steady_clock::time_point lastProgressPost_;
    bool failed_ = false;
    std::string lastError_;
};

} // namespace quendra
