#include "core/store/break_store.hpp"
#include "core/base/log.hpp"

#include "core/json/read.hpp"
#include "core/json/write.hpp"
#include "core/store/row_decoders.hpp"

#include <fmt/format.h>

#include <vector>

namespace velkorin {
namespace {

using db::DbError;
using db::DbResult;

constexpr const char* kCreateBreakOnlySession =
    "INSERT OR IGNORE INTO session_summaries (session_id, user_id, org_id, device_id, device_name, start_time, "
    "end_time, total_duration, active_time, idle_time, productive_time, distracting_time, neutral_time, "
    "total_break_time, total_keystrokes, total_mouse_clicks, total_mouse_moves, total_window_switches, "
    "average_focus_score, average_productivity_score, intervals_count, top_applications, top_websites, "
    "break_sessions, unusual_patterns_detected, synced_to_server, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0, '[]', '[]', '[]', 0, 0, ?, ?)";
constexpr const char* kInsertBreak =
    "INSERT INTO breaks (id, session_id, user_id, org_id, break_type, reason, project_id, project_name, task_id, "
    "task_name, start_time, intended_duration_seconds, end_time, duration_seconds, was_auto_ended, "
    "synced_to_server, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, 0, 0, ?)";
constexpr const char* kBreakSession = "SELECT session_id FROM breaks WHERE id = ?";
constexpr const char* kBreakList = "SELECT break_sessions FROM session_summaries WHERE session_id = ?";
constexpr const char* kUpdateBreakOnlySession =
    "UPDATE session_summaries SET start_time = MIN(start_time, ?), end_time = ?, total_duration = ?, "
    "total_break_time = ?, break_sessions = ?, "
    "updated_at = ? WHERE session_id = ? AND intervals_count = 0 "
    // A session with stored intervals is a logger session even when its
    // summary was never written (the program was killed): it stays as it is.
    "AND NOT EXISTS (SELECT 1 FROM activity_intervals WHERE activity_intervals.session_id = "
    "session_summaries.session_id)";
constexpr const char* kSessionBreaks =
    "SELECT id, session_id, user_id, org_id, break_type, reason, project_id, project_name, task_id, task_name, "
    "start_time, end_time, intended_duration_seconds, duration_seconds, was_auto_ended FROM breaks "
    "WHERE session_id = ? AND end_time IS NOT NULL ORDER BY start_time ASC";
constexpr const char* kOpenBreak =
    "SELECT id, session_id, break_type, reason, project_id, project_name, task_id, task_name, start_time, "
    "intended_duration_seconds FROM breaks WHERE user_id = ? AND end_time IS NULL "
    "ORDER BY start_time DESC LIMIT 1";

// Runs one statement that returns no rows.
template <class... Args>
DbResult<void> run(const db::PoolSlot& pool, const char* sql, const Args&... args) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(sql);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(args...);
  if (auto done = (*statement)->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

// The text in the first column of the first row; none without a row (or for NULL).
DbResult<std::optional<std::string>> first_text(const db::PoolSlot& pool, const char* sql, std::string_view key) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(sql);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(key);
  auto row = (*statement)->step();
  if (!row) return std::unexpected(DbError::database(row.error()));
  if (!*row) return std::nullopt;
  auto value = (*statement)->get_optional_text(0);
  if (!value) return std::unexpected(DbError::database(value.error()));
  return std::move(*value);
}

}  // namespace

db::DbResult<void> create_break_only_session(const db::PoolSlot& pool, std::string_view session_id,
                                             std::string_view user_id, std::string_view org_id,
                                             std::string_view device_id, std::string_view device_name,
                                             std::int64_t start_time) {
  return run(pool, kCreateBreakOnlySession, session_id, user_id, org_id, device_id, device_name, start_time, start_time,
             start_time, start_time);
}

db::DbResult<void> insert_break(const db::PoolSlot& pool, const ActiveBreak& row, std::string_view user_id,
                                std::string_view org_id) {
  auto inserted =
      run(pool, kInsertBreak, row.id, row.session_id, user_id, org_id, row.break_type, row.reason, row.project_id,
          row.project_name, row.task_id, row.task_name, row.start_time, row.intended_duration_seconds, row.start_time);
  if (inserted)
    log::out("📝 DB: Break started — id={} type={} intended={}s\n", row.id, row.break_type,
             row.intended_duration_seconds);
  return inserted;
}

db::DbResult<std::optional<std::string>> get_break_session_id(const db::PoolSlot& pool, std::string_view break_id) {
  return first_text(pool, kBreakSession, break_id);
}

db::DbResult<void> update_break_only_session(const db::PoolSlot& pool, std::string_view session_id,
                                             std::string_view break_id, std::int64_t end_time,
                                             std::int64_t duration_seconds) {
  auto stored = first_text(pool, kBreakList, session_id);
  if (!stored) return std::unexpected(stored.error());
  // Without a row the update below changes nothing; the list is then just this break.
  const std::string list = append_break_id(stored->value_or(""), break_id);
  auto updated = run(pool, kUpdateBreakOnlySession, end_time - duration_seconds, end_time, duration_seconds,
                     duration_seconds, list, end_time, session_id);
  if (updated)
    log::out("📝 DB: Break-only session updated — id={} break_id={} duration={}s\n", session_id, break_id,
             duration_seconds);
  return updated;
}

db::DbResult<std::vector<BreakRecord>> get_session_breaks(const db::PoolSlot& pool, std::string_view session_id) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kSessionBreaks);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(session_id);
  return db::read_rows<BreakRecord>(**statement);
}

db::DbResult<std::optional<ActiveBreak>> get_open_break(const db::PoolSlot& pool, std::string_view user_id) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kOpenBreak);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(user_id);
  auto rows = db::read_rows<ActiveBreak>(**statement);
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::nullopt;
  return std::move(rows->front());
}

std::string append_break_id(std::string_view list, std::string_view break_id) {
  auto ids = json::read_text<std::vector<std::string>>(list);
  std::vector<std::string> out = ids ? std::move(*ids) : std::vector<std::string>{};
  out.emplace_back(break_id);
  json::Writer w;
  w.begin_array();
  for (const auto& id : out) w.string(id);
  w.end_array();
  return w.take();
}

}  // namespace velkorin
