#include "update/CatalogUpdate.h"

#include "catalog/DatabaseUtils.h"
#include "foundation/TextRoutines.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace quendra {

namespace {

using Clock = std::chrono::steady_clock;

const UpdatePass kPasses[] = {
    {CatalogTable::FilterGroups, "FILTERGROUPS", "FILTERGROUP_ID",
     "Read and calculate filter groups list...", "get_groups_ids.php",
     "get_groups_names.php?Ids=", "Load new(updated) filter groups (%d)...", "filter groups"},
    {CatalogTable::GroupItems, "GROUPITEMS", "GROUPITEM_ID", "Read and calculate filter items...",
     "get_groupitems_ids.php",
     "get_groupitems_names.php?Ids=", "Load new(updated) filter items (%d)...", "filter items"},
    {CatalogTable::Streams, "STREAMS", "STREAM_ID", "Read and calculate streams...",
     "get_streams_ids.php", "get_streams_names.php?Ids=", "Load new(updated) streams (%d)...",
     "streams"},
};

std::string FormatCount(const char* pattern, int value) {
    std::string text = pattern;
    const std::size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(value));
    return text;
}

// Server texts go into the catalog with every double quote turned into an
// apostrophe, as the stored data has always looked.
std::string ServerText(std::string_view text) {
    std::string value(text);
    if (value.find('"') != std::string::npos)
        ReplaceAll(value, "\"", "'", false, true);
    return value;
}

// A first update writes some 600,000 index entries. With SQLite's default
// 2 MB page cache most of the time goes to re-reading pages, and with the
// default checkpoint every 1,000 log pages to copying and syncing the same
// pages again and again. Only this run's own connection is tuned; the log is
// copied back once at the end of the run.
void TuneForBulkWrites(CatalogConnection& db) {
    sqlite3_exec(db.Handle(), "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_exec(db.Handle(), "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
}

void CheckpointLog(CatalogConnection& db) noexcept {
    if (db.Connected())
        sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
}

} // namespace

const UpdatePass& PassFor(CatalogTable table) {
    return kPasses[static_cast<int>(table)];
}

// Groups the run's statements into transactions. A commit happens only
// between rows, so a stream and its filters are always committed together;
// a run killed half-way loses at most uncommitted rows, whose update counts
// were not stored either, so the next run fetches them again.
class CatalogUpdate::CommitBatch {
public:
    explicit CommitBatch(CatalogConnection& db) : db_(db) {}

    void BeforeWrite() {
        if (!db_.InTransaction()) {
            db_.Begin();
            started_ = Clock::now();
            rows_ = 0;
        }
    }
    void RowDone() {
        ++rows_;
        if (rows_ >= kRowsPerCommit || Clock::now() - started_ >= kCommitInterval)
            Commit();
    }
    void Commit() {
        if (db_.InTransaction())
            db_.Commit();
    }
    // After an error: keep what was written, or at least leave no open
    // transaction behind.
    void SaveAfterError() noexcept {
        try {
            Commit();
        } catch (...) {
            db_.Rollback();
        }
    }

private:
    static constexpr int kRowsPerCommit = 20000;
    static constexpr std::chrono::milliseconds kCommitInterval{1000};
    CatalogConnection& db_;
    Clock::time_point started_;
    int rows_ = 0;
};

CatalogUpdate::CatalogUpdate(CatalogConnection& db, std::string baseUrl, UpdateReporter& reporter,
                             std::atomic<bool>& terminated, InternetSessionField& session,
                             InternetSessionOptions sessionOptions)
    : db_(db), baseUrl_(std::move(baseUrl)), reporter_(reporter), terminated_(terminated),
      session_(session), sessionOptions_(std::move(sessionOptions)),
      batch_(std::make_unique<CommitBatch>(db)) {}

CatalogUpdate::~CatalogUpdate() = default;

UpdateRunResult CatalogUpdate::Execute() {
    modifiedCount_ = 0;
    failed_ = false;
    reporter_.PostStatus("Process started...");
    reporter_.PostStatus("Connecting...");
    std::string why;
    if (std::shared_ptr<InternetSession> opened = OpenInternetSession(sessionOptions_, &why)) {
        session_.store(std::move(opened));
        try {
            TuneForBulkWrites(db_);
            UpdateGroups();
            UpdateItems();
            UpdateStreams();
            batch_->Commit();
        } catch (const std::exception& e) {
            batch_->SaveAfterError();
            Fail(std::string("Update failed: ") + e.what());
        }
        CloseInternetSession(session_);
    } else {
        Fail("Cannot open an Internet session: " + why);
    }
    CheckpointLog(db_);
    std::vector<char>().swap(buffer_);
    localRows_ = {};
    reporter_.PostStatus(failed_ ? "Update failed!" : "Complete!");
    return {failed_, Terminated() && !failed_, modifiedCount_};
}

void CatalogUpdate::Fail(const std::string& line) {
    failed_ = true;
    reporter_.PostStatus(line);
}

void CatalogUpdate::RunPass(const UpdatePass& pass) {
    ReadIds(pass);
    LoadNames(pass);
}

bool CatalogUpdate::Fetch(const std::string& url, int& bytes, bool& truncated) {
    if (buffer_.empty())
        buffer_.resize(std::size_t(kMaxAnswerSize) + 1);
    // No write transaction stays open while the server is slow to answer.
    batch_->Commit();
    bool success = false;
    InternetSession::Response response;
    bytes = HttpGetToBuffer(session_, url, buffer_.data(), kMaxAnswerSize, success, &response);
    buffer_[std::size_t(bytes)] = '\0';
    truncated = response.truncated;
    lastError_ = std::move(response.error);
    return success;
}

bool CatalogUpdate::ReadIdList(const std::string& script) {
    serverIds_.clear();
    serverCounts_.clear();
    int bytes = 0;
    bool truncated = false;
    if (!Fetch(baseUrl_ + script, bytes, truncated))
        return false;
    // A cut list would make every row after the cut look withdrawn.
    if (truncated) {
        lastError_ = "the answer of " + script + " is longer than " +
                     std::to_string(kMaxAnswerSize) + " bytes";
        return false;
    }
    std::vector<std::string_view> lines;
    SplitLines(std::string_view(buffer_.data(), std::size_t(bytes)), lines);
    serverIds_.reserve(lines.size());
    serverCounts_.reserve(lines.size());
    for (std::string_view line : lines) {
        const IdLine parsed = ParseIdLine(line);
        serverIds_.push_back(parsed.id);
        serverCounts_.push_back(parsed.count);
    }
    return true;
}

bool CatalogUpdate::ReadNameList(const std::string& text) {
    nameLines_.clear();
    int bytes = 0;
    bool truncated = false;
    if (!Fetch(baseUrl_ + text, bytes, truncated))
        return false;
    SplitLines(std::string_view(buffer_.data(), std::size_t(bytes)), nameLines_);
    // The last line of a cut answer is incomplete; its row is fetched next run.
    if (truncated && !nameLines_.empty())
        nameLines_.pop_back();
    return true;
}

void CatalogUpdate::ReadIds(const UpdatePass& pass) {
    requestRanges_.clear(); // nothing of the previous table is ever asked for again
    requestIds_.clear();
    if (Terminated())
        return;
    reporter_.PostStatus(pass.idsStatus);
    if (!ReadIdList(pass.idsScript)) {
        if (!Terminated())
            Fail("Cannot reach the update server: " + lastError_);
        // No later step of the run does any work.
        terminated_.store(true);
        return;
    }
    if (!Terminated())
        CollectChangedIds(pass);
}

void CatalogUpdate::LoadLocalRows(const UpdatePass& pass) {
    localRows_.clear();
    const std::string sql =
        std::string("SELECT ") + pass.idColumn + ", UPDATE_COUNT, ISACTIVE FROM " + pass.tableName;
    std::unique_ptr<Query> query = OpenQuery(db_, sql, true);
    for (; !query->Eof(); query->Next()) {
        const Field active = query->Fields(2);
        localRows_[std::int32_t(query->Fields(0).AsInteger())] = {
            std::int32_t(query->Fields(1).AsInteger()), !active.IsNull() && active.AsBoolean()};
    }
}

bool CatalogUpdate::IsNewer(std::int32_t id, std::int32_t serverCount) const {
    const auto row = localRows_.find(id);
    const std::int32_t stored = row == localRows_.end() ? -1 : row->second.count;
    return serverCount > stored;
}

void CatalogUpdate::CollectChangedIds(const UpdatePass& pass) {
    requestIds_.clear();
    requestRanges_.clear();
    changedCount_ = 0;
    LoadLocalRows(pass);
    const std::string table = pass.tableName;
    const std::string column = pass.idColumn;

    // Withdrawn: active here, not listed by the server. Kept, made inactive.
    const std::unordered_set<std::int32_t> listed(serverIds_.begin(), serverIds_.end());
    const std::string deactivate =
        "UPDATE " + table + " SET ISACTIVE = FALSE WHERE " + column + " = ?";
    for (auto& [id, row] : localRows_) {
        if (!row.active || listed.count(id))
            continue;
        batch_->BeforeWrite();
        db_.Exec(deactivate, {std::int64_t(id)});
        row.active = false;
        ++modifiedCount_;
        batch_->RowDone();
    }

    // Listed again after a withdrawal with nothing new to fetch: active again.
    const std::string reactivate =
        "UPDATE " + table + " SET ISACTIVE = TRUE WHERE " + column + " = ?";
    RangeCollector ranges;
    for (std::size_t k = 0; k < serverIds_.size(); ++k) {
        const std::int32_t id = serverIds_[k];
        if (id <= 0) // a malformed ids line; no row is ever stored for it
            continue;
        if (IsNewer(id, serverCounts_[k])) {
            ranges.Add(id);
            continue;
        }
        LocalRow& row = localRows_[id];
        if (row.active)
            continue;
        batch_->BeforeWrite();
        db_.Exec(reactivate, {std::int64_t(id)});
        row.active = true;
        ++modifiedCount_;
        batch_->RowDone();
    }
    requestRanges_ = ranges.Finish();
    changedCount_ = int(std::min<std::int64_t>(ranges.IdCount(), INT32_MAX));
    requestIds_ = FormatRanges(requestRanges_);
    batch_->Commit();
}

void CatalogUpdate::LoadNames(const UpdatePass& pass) {
    progressCount_ = 0;
    postedProgress_ = -1;
    if (Terminated() || requestRanges_.empty())
        return;
    const std::size_t urlBase = baseUrl_.size() + std::string_view(pass.namesScript).size();
    const std::size_t maxText = kMaxRequestUrlLength > urlBase ? kMaxRequestUrlLength - urlBase : 0;
    bool statusPosted = false;
    for (const std::string& ranges :
         SplitRangeRequests(requestRanges_, kMaxIdsPerRequest, maxText)) {
        if (Terminated() || !LoadNameRequest(pass, ranges, statusPosted))
            break;
    }
    if (statusPosted)
        PostProgressThrottled(true);
    batch_->Commit();
}

bool CatalogUpdate::LoadNameRequest(const UpdatePass& pass, const std::string& ranges,
                                    bool& statusPosted) {
    if (!ReadNameList(pass.namesScript + ranges)) {
        if (!Terminated())
            Fail(std::string("Cannot load new(updated) ") + pass.namesWhat + ": " + lastError_);
        return false;
    }
    if (Terminated())
        return false;
    if (!statusPosted) {
        reporter_.PostStatus(FormatCount(pass.namesStatus, changedCount_));
        statusPosted = true;
    }
    for (std::string_view line : nameLines_) {
        if (Terminated())
            return false;
        StoreLine(pass, line);
    }
    return true;
}

void CatalogUpdate::StoreLine(const UpdatePass& pass, std::string_view line) {
    switch (pass.table) {
    case CatalogTable::FilterGroups:
        StoreGroup(line);
        break;
    case CatalogTable::GroupItems:
        StoreItem(line);
        break;
    case CatalogTable::Streams:
        StoreStream(line);
        break;
    }
}

// The existence test of a names line. The pass's snapshot of local rows,
// kept up to date with the rows inserted since, answers it without a query.
bool CatalogUpdate::RowExists(std::int32_t id) {
    return !localRows_.try_emplace(id, LocalRow{0, true}).second;
}

void CatalogUpdate::StoreGroup(std::string_view line) {
    GroupLine g;
    if (!ParseGroupLine(line, g))
        return;
    const std::string name = ServerText(g.name);
    batch_->BeforeWrite();
    if (RowExists(g.id))
        db_.Exec("UPDATE FILTERGROUPS SET ISACTIVE = TRUE, UPDATE_COUNT = ?, NAME = ? "
                 "WHERE FILTERGROUP_ID = ?",
                 {std::int64_t(g.count), name, std::int64_t(g.id)});
    else
        db_.Exec("INSERT INTO FILTERGROUPS (FILTERGROUP_ID, NAME, UPDATE_COUNT, ISACTIVE) "
                 "VALUES (?, ?, ?, TRUE)",
                 {std::int64_t(g.id), name, std::int64_t(g.count)});
    RowStored();
}

void CatalogUpdate::StoreItem(std::string_view line) {
    ItemLine it;
    if (!ParseItemLine(line, it))
        return;
    const std::string name = ServerText(it.name);
    batch_->BeforeWrite();
    if (RowExists(it.id))
        db_.Exec("UPDATE GROUPITEMS SET ISACTIVE = TRUE, UPDATE_COUNT = ?, NAME = ?, "
                 "FILTERGROUP_ID = ? WHERE GROUPITEM_ID = ?",
                 {std::int64_t(it.count), name, std::int64_t(it.groupId), std::int64_t(it.id)});
    else
        db_.Exec("INSERT INTO GROUPITEMS (GROUPITEM_ID, FILTERGROUP_ID, NAME, UPDATE_COUNT, "
                 "ISACTIVE) VALUES (?, ?, ?, ?, TRUE)",
                 {std::int64_t(it.id), std::int64_t(it.groupId), name, std::int64_t(it.count)});
    RowStored();
}

void CatalogUpdate::StoreStream(std::string_view line) {
    StreamLine s;
    if (!ParseStreamLine(line, s))
        return;
    const std::string name = ServerText(s.name);
    const std::string site = ServerText(s.site);
    const std::string url = ServerText(s.url);
    batch_->BeforeWrite();
    RewriteStreamFilters(s.id, s.filterPairs);
    if (RowExists(s.id))
        db_.Exec("UPDATE STREAMS SET ISACTIVE = TRUE, UPDATE_COUNT = ?, NAME = ?, SITE = ?, "
                 "URL = ? WHERE STREAM_ID = ?",
                 {std::int64_t(s.count), name, site, url, std::int64_t(s.id)});
    else
        db_.Exec("INSERT INTO STREAMS (STREAM_ID, NAME, SITE, URL, UPDATE_COUNT, ISACTIVE) "
                 "VALUES (?, ?, ?, ?, ?, TRUE)",
                 {std::int64_t(s.id), name, site, url, std::int64_t(s.count)});
    RowStored();
}

void CatalogUpdate::RewriteStreamFilters(std::int32_t streamId, std::string_view filterPairs) {
    db_.Exec("DELETE FROM FILTERS WHERE STREAM_ID = ?", {std::int64_t(streamId)});
    ParseFilterPairs(filterPairs, pairs_);
    // A channel has at most one item per group; a repeated group in the
    // server's line keeps its first item instead of failing the whole run.
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        const std::int32_t group = pairs_[k].groupId;
        const bool repeated =
            std::any_of(pairs_.begin(), pairs_.begin() + long(k),
                        [group](const FilterPair& p) { return p.groupId == group; });
        if (repeated)
            continue;
        db_.Exec("INSERT INTO FILTERS (STREAM_ID, FILTERGROUP_ID, GROUPITEM_ID) VALUES(?, ?, ?)",
                 {std::int64_t(streamId), std::int64_t(group), std::int64_t(pairs_[k].itemId)});
    }
}

void CatalogUpdate::RowStored() {
    ++progressCount_;
    ++modifiedCount_;
    batch_->RowDone();
    PostProgressThrottled(false);
}

// One progress message per stored row would flood the window with 100,000
// repaints; the count is posted every few milliseconds and at the step's end.
void CatalogUpdate::PostProgressThrottled(bool force) {
    if (progressCount_ == postedProgress_)
        return;
    const auto now = Clock::now();
    if (!force && postedProgress_ >= 0 && progressCount_ != changedCount_ &&
        now - lastProgressPost_ < std::chrono::milliseconds(40))
        return;
    reporter_.PostProgress(progressCount_, changedCount_);
    postedProgress_ = progressCount_;
    lastProgressPost_ = now;
}

} // namespace quendra
