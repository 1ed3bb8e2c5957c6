#include "core/store/activity_store.hpp"

#include "core/store/interval_binding.hpp"
#include "core/store/row_binding.hpp"
#include "core/store/row_decoders.hpp"

#include <string>
#include <string_view>

namespace velkorin::db {
namespace {

// Only a row already stored under the id is kept as it is; any other refusal
// (a NOT NULL or CHECK constraint) is an error, never a silent drop.
const std::string& insert_interval_sql() {
  static const std::string sql = "INSERT INTO activity_intervals (" + interval_column_names() + ") VALUES (" +
                                 interval_placeholders() + ") ON CONFLICT(id) DO NOTHING";
  return sql;
}

// session_id is NOT NULL, so the empty id alone marks these rows; an OR with
// IS NULL would turn the search through the session index into a full scan.
constexpr const char* kDeleteMalformedIntervals = "DELETE FROM activity_intervals WHERE session_id = ''";

const std::string& insert_browser_event_sql() {
  static const std::string sql = "INSERT INTO browser_events (" + column_list(kBrowserEventColumns) + ") VALUES (" +
                                 placeholder_list(kBrowserEventColumns.size()) + ") ON CONFLICT(id) DO NOTHING";
  return sql;
}

// The event's fields in row order, with the signed-in user and organisation.
void bind_browser_event(sqlite::Statement& statement, const UserContext& user, const BrowserActivity& e) {
  int column = 0;
#define VELKORIN_BIND_COLUMN(name, kind, forms)                \
  VELKORIN_IN_RECORD(forms, statement.bind(++column, e.name);) \
  VELKORIN_ROW_ONLY(forms, statement.bind(++column, stamp<field_kind::kind>(user));)
  VELKORIN_BROWSER_EVENT_FIELDS(VELKORIN_BIND_COLUMN)
#undef VELKORIN_BIND_COLUMN
}

// user_id, device_id, device_name, synced_to_server and created_at keep the
// first insert's values: a later upsert never clears a delivered mark. The
// start is the later summary's, which dates it from the session's end and real
// length where a correction of the wall clock moved the first stamp.
constexpr const char* kUpsertSummary =
    "INSERT INTO session_summaries ("
    "session_id, user_id, org_id, device_id, device_name, start_time, end_time, total_duration, active_time, "
    "idle_time, productive_time, distracting_time, neutral_time, total_break_time, total_keystrokes, "
    "total_mouse_clicks, total_mouse_moves, total_window_switches, average_focus_score, "
    "average_productivity_score, intervals_count, top_applications, top_websites, break_sessions, "
    "unusual_patterns_detected, synced_to_server, created_at, updated_at"
    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(session_id) DO UPDATE SET "
    "org_id = excluded.org_id, start_time = excluded.start_time, "
    "end_time = excluded.end_time, total_duration = excluded.total_duration, "
    "active_time = excluded.active_time, idle_time = excluded.idle_time, "
    "productive_time = excluded.productive_time, distracting_time = excluded.distracting_time, "
    "neutral_time = excluded.neutral_time, total_break_time = excluded.total_break_time, "
    "total_keystrokes = excluded.total_keystrokes, total_mouse_clicks = excluded.total_mouse_clicks, "
    "total_mouse_moves = excluded.total_mouse_moves, total_window_switches = excluded.total_window_switches, "
    "average_focus_score = excluded.average_focus_score, "
    "average_productivity_score = excluded.average_productivity_score, "
    "intervals_count = excluded.intervals_count, top_applications = excluded.top_applications, "
    "top_websites = excluded.top_websites, break_sessions = excluded.break_sessions, "
    "unusual_patterns_detected = excluded.unusual_patterns_detected, updated_at = excluded.updated_at";

constexpr const char* kUnendedSessions =
    "SELECT session_id, start_time FROM session_summaries WHERE end_time IS NULL AND user_id = ? "
    "ORDER BY start_time ASC";
constexpr const char* kEndedSession =
    "SELECT total_duration, end_time FROM session_summaries WHERE session_id = ? AND end_time IS NOT NULL";
constexpr const char* kIntervalsForSession =
    "SELECT * FROM activity_intervals WHERE session_id = ? ORDER BY timestamp ASC";

DbResult<void> run_cached(sqlite::CachedStatement& statement) {
  if (auto done = statement->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

}  // namespace

DbResult<void> insert_activity_interval(sqlite::Connection& connection, const UserContext& user,
                                        const ActivityInterval& i) {
  auto statement = connection.cached(insert_interval_sql());
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  bind_interval(**statement, 1, user, i);
  return run_cached(*statement);
}

DbResult<void> insert_activity_interval(const PoolSlot& slot, const UserState& user, const ActivityInterval& interval) {
  const UserContext context = get_user_context(user);
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  return insert_activity_interval(**connection, context, interval);
}

DbResult<void> insert_browser_event(const PoolSlot& slot, const UserState& user, const BrowserActivity& e) {
  const UserContext context = get_user_context(user);
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(insert_browser_event_sql());
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  bind_browser_event(**statement, context, e);
  return run_cached(*statement);
}

DbResult<void> upsert_session_summary(const PoolSlot& slot, const UserState& user, const SessionSummary& s) {
  const std::string top_applications = json_pair_list(s.top_applications);
  const std::string top_websites = json_pair_list(s.top_websites);
  const std::string break_sessions = serialize_break_sessions(s.break_sessions);
  const UserContext context = get_user_context(user);
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kUpsertSummary);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  // The summary's own user id only: a session logged before sign-in stays nobody's.
  (*statement)
      ->bind_all(s.session_id, s.user_id.value_or(""), context.org_id, s.device_id, s.device_name, s.start_time,
                 s.end_time, s.total_duration, s.active_time, s.idle_time, s.productive_time, s.distracting_time,
                 s.neutral_time, s.total_break_time, s.total_keystrokes, s.total_mouse_clicks, s.total_mouse_moves,
                 s.total_window_switches, s.average_focus_score, s.average_productivity_score, s.intervals_count,
                 top_applications, top_websites, break_sessions, s.unusual_patterns_detected, s.synced_to_server,
                 s.created_at, s.updated_at);
  return run_cached(*statement);
}

DbResult<std::vector<ActivityInterval>> get_intervals_for_session(const PoolSlot& slot, std::string_view session_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kIntervalsForSession);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind(1, session_id);
  auto rows = read_rows<ActivityIntervalRow>(**statement);
  if (!rows) return std::unexpected(rows.error());
  return intervals_from_rows(std::move(*rows));
}

DbResult<std::vector<UnendedSession>> get_unended_sessions(const PoolSlot& slot, std::string_view user_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kUnendedSessions);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(user_id);
  std::vector<UnendedSession> out;
  while (true) {
    auto row = (*statement)->step();
    if (!row) return std::unexpected(DbError::database(row.error()));
    if (!*row) return out;
    auto id = (*statement)->get_text(0);
    auto start = (*statement)->get_int64(1);
    if (!id || !start) return std::unexpected(DbError::database(!id ? id.error() : start.error()));
    out.push_back({std::move(*id), *start > 0 ? static_cast<std::uint64_t>(*start) : 0});
  }
}

DbResult<std::optional<EndedSession>> get_ended_session(const PoolSlot& slot, std::string_view session_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kEndedSession);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(session_id);
  auto row = (*statement)->step();
  if (!row) return std::unexpected(DbError::database(row.error()));
  if (!*row) return std::nullopt;
  auto duration = (*statement)->get_int64(0);
  if (!duration) return std::unexpected(DbError::database(duration.error()));
  auto end = (*statement)->get_int64(1);
  if (!end) return std::unexpected(DbError::database(end.error()));
  return EndedSession{*duration, *end};
}

DbResult<std::uint64_t> delete_malformed_intervals(const PoolSlot& slot) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  if (auto done = (*connection)->execute(kDeleteMalformedIntervals); !done)
    return std::unexpected(DbError::database(done.error()));
  return static_cast<std::uint64_t>((*connection)->changes());
}

}  // namespace velkorin::db
