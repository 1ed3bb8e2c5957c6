#pragma once
// One sync pass: the signed-in user's undelivered intervals, browser events
// and closed breaks, grouped by tracking session, one bulk upload per session
// with a summary built on the spot; what the service accepts is marked synced,
// then the last sync time advances and old synced rows are purged.
//
// Rows are chosen by their synced flag alone (oldest first, 5000 intervals and
// 5000 browser events at most), never by the last sync time: a session the
// service refused, or rows beyond a pass's limit, go with the next pass. The
// pass itself does not keep passes apart; SyncHub runs one at a time.
#include "core/model/session_sync_payload.hpp"
#include "core/model/sync_config.hpp"
#include "core/model/user_state.hpp"
#include "core/net/http_client.hpp"
#include "core/platform/clock.hpp"
#include "core/store/db.hpp"

#include <date/tz.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::sync {

inline constexpr std::int64_t kRowsPerPass = 5000;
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
};

// One session's rows as read, in read order.
struct SessionRows {
  std::vector<ActivityIntervalData> intervals;
  std::vector<BrowserEventData> browser_events;
  std::vector<BreakData> breaks;
};

// The user's undelivered rows grouped by session id (an empty id included),
// as the pass and a preview of it read them. Failed reads give no rows.
struct PendingRows {
  std::int64_t interval_count = 0;
  std::int64_t browser_event_count = 0;
  std::int64_t break_count = 0;
  std::map<std::string, SessionRows> sessions;
};
PendingRows read_pending_rows(const db::PoolSlot& db, std::string_view user_id);

// The session's payload: its rows and a summary (from its intervals, or a
// minimal one when it has none); time totals null.
SessionSyncPayload build_session_payload(const PassContext& context, std::string_view session_id, SessionRows rows);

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
