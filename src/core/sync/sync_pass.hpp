#pragma once
// One sync pass: the signed-in user's undelivered intervals, browser events
// and closed breaks, grouped by tracking session, one bulk upload per session
// with a summary built on the spot; what the service accepts is marked synced,
// then the last sync time advances and old synced rows are purged.
//
// Rows are chosen by their synced flag alone (oldest first, 5000 intervals and
// 5000 browser events at most), never by the last sync time: a session the
// service refused, or rows beyond a pass's limit, go with the next pass. A
// session refused in a pass is left out for the rest of it and the rows after
// the ones read are read next, so no session can hold the others back. A
// session whose body would be too large goes in parts, each under a size
// limit (halved again when the service still finds a part too large); each
// part carries a summary of its own rows and is marked once accepted. The
// pass itself does not keep passes apart; SyncHub runs one at a time.
#include "core/model/session_sync_payload.hpp"
#include "core/model/sync_config.hpp"
#include "core/model/user_state.hpp"
#include "core/net/http_client.hpp"
#include "core/platform/clock.hpp"
#include "core/store/db.hpp"
#include "core/store/sync_queries.hpp"
#include "core/sync/session_summary.hpp"

#include <date/tz.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::sync {

inline constexpr std::int64_t kRowsPerPass = 5000;
// Under the smallest body limit services commonly keep (1 MiB).
inline constexpr std::size_t kMostUploadBytes = 1000 * 1000;
// Pages of rows one pass reads at most while refused sessions free room.
inline constexpr int kMostPagesPerPass = 20;
inline constexpr std::size_t kLargePayloadBytes = 10 * 1024 * 1024;
inline constexpr std::int64_t kRetentionSeconds = 30 * 86400;
inline constexpr std::string_view kUserAgent = "Velkorin-Desktop/1.0";

// What a pass reaches besides the configuration, the client and the token.
struct PassContext {
  const db::PoolSlot& db;
  const UserState& user;
  Clock& clock;                 // marks, purge cut-off and the pauses between uploads
  const date::time_zone* zone;  // the summaries' UTC offset
  std::string computer_name;
  std::chrono::milliseconds upload_timeout{60'000};
  std::chrono::milliseconds pause_between_sessions{200};
  std::size_t most_upload_bytes = kMostUploadBytes;
  // How long a session really ran, when known: bounds its summary's span.
  std::function<std::optional<SessionLength>(std::string_view session_id)> session_length{};
};

// One session's rows as read, in read order.
struct SessionRows {
  std::vector<ActivityIntervalData> intervals;
  std::vector<BrowserEventData> browser_events;
  std::vector<BreakData> breaks;
};

// The user's undelivered rows grouped by session id (an empty id included),
// as the pass reads them page by page. Failed reads give no rows.
struct PendingRows {
  std::int64_t interval_count = 0;
  std::int64_t browser_event_count = 0;
  std::int64_t break_count = 0;
  std::map<std::string, SessionRows> sessions;
};

// Where a pass goes on reading: after the last interval and browser event read.
struct ReadCursors {
  std::optional<db::RowCursor> intervals;
  std::optional<db::RowCursor> browser_events;
  bool more = false;  // the last page was full for some kind: rows may follow
};
// The next page of rows after `cursors` (breaks only on the first page), moving them on.
PendingRows read_next_rows(const db::PoolSlot& db, std::string_view user_id, ReadCursors& cursors, bool first);

// The session's payload: its rows and a summary (from its intervals, or a
// minimal one when it has none); time totals null.
SessionSyncPayload build_session_payload(const PassContext& context, std::string_view session_id, SessionRows rows);

// What a pass does once the service accepted a session's rows: marks them,
// and the session's summary, synced (each failure reported, none fatal).
void mark_session(const PassContext& context, const std::string& session_id, const SessionRows& rows);

struct UploadFailure {
  std::string text;
  int status = 0;  // the service's status when it answered, else 0
};

// POSTs one payload; the session's latest time (its summary's start and every
// interval and browser event timestamp) when the service answers 2xx.
std::expected<std::int64_t, UploadFailure> upload_session_payload(const PassContext& context, net::Client& client,
                                                                  const std::string& url,
                                                                  const SessionSyncPayload& payload,
                                                                  std::string_view token);

struct PassResult {
  std::expected<void, std::string> outcome;
  bool unauthorized = false;  // some session was answered 401: the token is no good
};

PassResult sync_with_db_source(const PassContext& context, const SyncConfig& config, net::Client& client,
                               std::string_view token);

}  // namespace velkorin::sync
