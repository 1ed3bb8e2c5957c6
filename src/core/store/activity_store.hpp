#pragma once
// The write and read path of the activity data produced while tracking runs:
// intervals, browser events and per-session summaries. Every write stamps the
// row with the signed-in user's organisation (and user, where the producer
// gave none) at the moment of writing. One statement per call, no retries;
// none of these print anything.
#include "core/model/activity_interval.hpp"
#include "core/model/browser_event.hpp"
#include "core/model/session_summary.hpp"
#include "core/model/user_state.hpp"
#include "core/store/db.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::db {

// Stores the interval unless a row with its id exists (then the stored row
// stays as it is and the call still succeeds). The interval's own user id
// wins when present and not empty.
DbResult<void> insert_activity_interval(const PoolSlot& slot, const UserState& user, const ActivityInterval& interval);
// The same on a connection the caller holds (for example inside a transaction).
DbResult<void> insert_activity_interval(sqlite::Connection& connection, const UserContext& user,
                                        const ActivityInterval& interval);

// Stores the event with the signed-in user's ids unless a row with its id exists.
DbResult<void> insert_browser_event(const PoolSlot& slot, const UserState& user, const BrowserActivity& event);

// Inserts the session's row, or updates its totals, end, organisation and
// lists while keeping the first insert's owner, device, sync mark and creation
// time; its start only ever moves earlier.
DbResult<void> upsert_session_summary(const PoolSlot& slot, const UserState& user, const SessionSummary& summary);

// The user's sessions whose summary was never ended (no end time), oldest first.
struct UnendedSession {
  std::string session_id;
  std::uint64_t start_time = 0;
};
DbResult<std::vector<UnendedSession>> get_unended_sessions(const PoolSlot& slot, std::string_view user_id);

// The length and end an ended session's summary holds; none while it runs or without a row.
struct EndedSession {
  std::int64_t duration = 0;
  std::int64_t end_time = 0;
};
DbResult<std::optional<EndedSession>> get_ended_session(const PoolSlot& slot, std::string_view session_id);

// The session's intervals, oldest first; empty when it has none.
DbResult<std::vector<ActivityInterval>> get_intervals_for_session(const PoolSlot& slot, std::string_view session_id);

// Deletes the intervals that belong to no session (empty or absent session id):
// no sync pass or report can place them. The number of rows deleted.
DbResult<std::uint64_t> delete_malformed_intervals(const PoolSlot& slot);

}  // namespace velkorin::db
