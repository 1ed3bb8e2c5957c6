#include "core/store/activity_store.hpp"

#include "core/store/row_decoders.hpp"

namespace velkorin::db {
namespace {

constexpr const char* kInsertInterval =
    "INSERT OR IGNORE INTO activity_intervals ("
    "id, session_id, user_id, org_id, device_id, timestamp, local_timestamp, utc_timestamp, timezone, "
    "application_name, window_title, page_title, url, domain, url_path, activity_type, category, "
    "interval_duration, active_duration, idle_duration, keystrokes, mouse_clicks, mouse_moves, window_switches, "
    "focus_score, productivity_score, distraction_level, project_id, project_name, task_id, task_name, "
    "screenshot_path, unusual_patterns, tags, notes, synced_to_server, sync_attempts, last_sync_attempt, "
    "created_at, updated_at"
    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr const char* kIntervalsForSession =
    "SELECT * FROM activity_intervals WHERE session_id = ? ORDER BY timestamp ASC";

DbResult<void> run_cached(sqlite::CachedStatement& statement) {
  if (auto done = statement->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

}  // namespace

DbResult<void> insert_activity_interval(sqlite::Connection& connection, const UserContext& user,
                                        const ActivityInterval& i) {
  const std::string patterns = json_string_list(i.unusual_patterns);
  const std::string tags = json_string_list(i.tags);
  const std::string& user_id = i.user_id && !i.user_id->empty() ? *i.user_id : user.user_id;

  auto statement = connection.cached(kInsertInterval);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(i.id, i.session_id, user_id, user.org_id, i.device_id, i.timestamp, i.local_timestamp,
                         i.utc_timestamp, i.timezone, i.application_name, i.window_title, i.page_title, i.url,
                         i.domain, i.url_path, i.activity_type, i.category, i.interval_duration, i.active_duration,
                         i.idle_duration, i.keystrokes, i.mouse_clicks, i.mouse_moves, i.window_switches,
                         i.focus_score, i.productivity_score, i.distraction_level, i.project_id, i.project_name,
                         i.task_id, i.task_name, i.screenshot_path, patterns, tags, i.notes, i.synced_to_server,
                         i.sync_attempts, i.last_sync_attempt, i.created_at, i.updated_at);
  return run_cached(*statement);
}

DbResult<void> insert_activity_interval(const PoolSlot& slot, const UserState& user,
                                        const ActivityInterval& interval) {
  const UserContext context = get_user_context(user);
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  return insert_activity_interval(**connection, context, interval);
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

}  // namespace velkorin::db
