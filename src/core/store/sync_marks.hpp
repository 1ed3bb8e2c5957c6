#pragma once
// What the sync pass writes after the service accepted a session, and what it
// clears away later: the synced flags of the session's rows, the closed breaks
// still to deliver, the purge of old synced rows and the counts the sync
// statistics start from. Each kind of mark runs in one transaction: all ids of
// the list are marked, or none.
#include "core/model/breaks.hpp"
#include "core/store/db.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::db {

// Closed breaks of the user not yet delivered, oldest start first; no limit.
DbResult<std::vector<BreakRecord>> get_unsynced_breaks(const PoolSlot& slot, std::string_view user_id);

// Nothing happens for an empty list. `now` stamps updated_at where the table has it.
DbResult<void> mark_intervals_synced(const PoolSlot& slot, const std::vector<std::string>& ids, std::int64_t now);
DbResult<void> mark_browser_events_synced(const PoolSlot& slot, const std::vector<std::string>& ids);
// In statements of at most 100 ids each; prints "📝 DB: Marked {} break(s) as synced".
DbResult<void> mark_breaks_synced(const PoolSlot& slot, const std::vector<std::string>& ids);
// A session without a summary row is no error.
DbResult<void> mark_session_summary_synced(const PoolSlot& slot, std::string_view session_id, std::int64_t now);

struct PurgeResult {
  std::int64_t intervals = 0;
  std::int64_t browser_events = 0;
  std::int64_t sessions = 0;
  bool vacuumed = false;
  std::int64_t total() const { return intervals + browser_events + sessions; }
};

// Deletes the user's synced intervals, browser events and session summaries
// last touched before `cutoff` (Unix seconds); a failing delete counts 0.
// Prints the purge line when anything went, and compacts the file when more
// than 1000 rows went. Breaks are kept.
PurgeResult purge_old_synced_data(const PoolSlot& slot, std::string_view user_id, std::int64_t cutoff);

// The user's rows as the sync statistics start from them; a failing count is 0.
struct SyncCounts {
  std::int64_t total_intervals = 0;
  std::int64_t total_browser_events = 0;
  std::int64_t total_sessions = 0;
  std::int64_t unsynced_intervals = 0;
  std::int64_t unsynced_browser_events = 0;
};
SyncCounts count_sync_rows(const PoolSlot& slot, std::string_view user_id);

// The user's undelivered intervals that belong to a session; 0 when the count fails.
std::int64_t count_unsynced_session_intervals(const PoolSlot& slot, std::string_view user_id);

// The newest of the user's undelivered intervals, newest first, at most `limit`.
struct UnsyncedIntervalHead {
  std::string id;
  std::int64_t timestamp = 0;
  std::string application_name;
};
DbResult<std::vector<UnsyncedIntervalHead>> latest_unsynced_intervals(const PoolSlot& slot, std::string_view user_id,
                                                                      std::int64_t limit);

}  // namespace velkorin::db
