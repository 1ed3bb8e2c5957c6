#include "core/store/sync_marks.hpp"

#include "core/base/log.hpp"
#include "core/store/row_decoders.hpp"

#include <algorithm>
#include <span>

namespace velkorin::db {
namespace {

constexpr const char* kUnsyncedBreaks =
    "SELECT id, session_id, user_id, org_id, break_type, reason, project_id, project_name, task_id, task_name,\n"
    "start_time, end_time, intended_duration_seconds, duration_seconds, was_auto_ended\n"
    "FROM breaks\n"
    "WHERE user_id = ? AND end_time IS NOT NULL AND synced_to_server = 0\n"
    "ORDER BY start_time ASC";
constexpr const char* kMarkInterval = "UPDATE activity_intervals SET synced_to_server = 1, updated_at = ? WHERE id = ?";
constexpr const char* kMarkBrowserEvent = "UPDATE browser_events SET synced_to_server = 1 WHERE id = ?";
constexpr const char* kMarkSummary =
    "UPDATE session_summaries SET synced_to_server = 1, updated_at = ? WHERE session_id = ?";
constexpr const char* kPurgeIntervals =
    "DELETE FROM activity_intervals WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?";
constexpr const char* kPurgeBrowserEvents =
    "DELETE FROM browser_events WHERE user_id = ? AND synced_to_server = 1 AND created_at < ?";
constexpr const char* kPurgeSessions =
    "DELETE FROM session_summaries WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?";

constexpr std::size_t kBreakChunk = 100;
constexpr std::int64_t kVacuumAbove = 1000;

DbError database(const sqlite::Error& error) { return DbError::database(error); }

// Runs `statement` once per id with `bind` inside one transaction: every row
// or none.
template <class Bind>
DbResult<void> mark_each(const PoolSlot& slot, const char* sql, const std::vector<std::string>& ids, Bind bind) {
  if (ids.empty()) return {};
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = sqlite::Transaction::begin(**connection);
  if (!transaction) return std::unexpected(database(transaction.error()));
  auto statement = (*connection)->cached(sql);
  if (!statement) return std::unexpected(database(statement.error()));
  for (const auto& id : ids) {
    bind(**statement, id);
    if (auto done = (*statement)->run(); !done) return std::unexpected(database(done.error()));
    (*statement)->reset();
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(database(committed.error()));
  return {};
}

std::string break_chunk_sql(std::size_t count) {
  std::string sql = "UPDATE breaks SET synced_to_server = 1 WHERE id IN (";
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ", ?";
  sql += ")";
  return sql;
}

std::int64_t delete_count(sqlite::Connection& connection, const char* sql, std::string_view user_id,
                          std::int64_t cutoff) {
  auto statement = connection.cached(sql);
  if (!statement) return 0;
  (*statement)->bind_all(user_id, cutoff);
  if (!(*statement)->run()) return 0;
  return connection.changes();
}

std::int64_t count(sqlite::Connection& connection, const char* sql, std::string_view user_id) {
  auto statement = connection.cached(sql);
  if (!statement) return 0;
  (*statement)->bind_all(user_id);
  auto row = (*statement)->step();
  if (!row || !*row) return 0;
  return (*statement)->get_int64(0).value_or(0);
}

}  // namespace

DbResult<std::vector<BreakRecord>> get_unsynced_breaks(const PoolSlot& slot, std::string_view user_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kUnsyncedBreaks);
  if (!statement) return std::unexpected(database(statement.error()));
  (*statement)->bind_all(user_id);
  return read_rows<BreakRecord>(**statement);
}

DbResult<void> mark_intervals_synced(const PoolSlot& slot, const std::vector<std::string>& ids, std::int64_t now) {
  return mark_each(slot, kMarkInterval, ids,
                   [now](sqlite::Statement& s, const std::string& id) { s.bind_all(now, id); });
}

DbResult<void> mark_browser_events_synced(const PoolSlot& slot, const std::vector<std::string>& ids) {
  return mark_each(slot, kMarkBrowserEvent, ids, [](sqlite::Statement& s, const std::string& id) { s.bind_all(id); });
}

DbResult<void> mark_breaks_synced(const PoolSlot& slot, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = sqlite::Transaction::begin(**connection);
  if (!transaction) return std::unexpected(database(transaction.error()));
  const std::span<const std::string> all(ids);
  for (std::size_t start = 0; start < all.size(); start += kBreakChunk) {
    const auto chunk = all.subspan(start, std::min(kBreakChunk, all.size() - start));
    auto statement = (*connection)->prepare(break_chunk_sql(chunk.size()));
    if (!statement) return std::unexpected(database(statement.error()));
    for (std::size_t i = 0; i < chunk.size(); ++i) statement->bind(static_cast<int>(i) + 1, chunk[i]);
    if (auto done = statement->run(); !done) return std::unexpected(database(done.error()));
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(database(committed.error()));
  log::out("📝 DB: Marked {} break(s) as synced\n", ids.size());
  return {};
}

DbResult<void> mark_session_summary_synced(const PoolSlot& slot, std::string_view session_id, std::int64_t now) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kMarkSummary);
  if (!statement) return std::unexpected(database(statement.error()));
  (*statement)->bind_all(now, session_id);
  if (auto done = (*statement)->run(); !done) return std::unexpected(database(done.error()));
  return {};
}

PurgeResult purge_old_synced_data(const PoolSlot& slot, std::string_view user_id, std::int64_t cutoff) {
  PurgeResult result;
  auto connection = connect(slot);
  if (!connection) return result;
  result.intervals = delete_count(**connection, kPurgeIntervals, user_id, cutoff);
  result.browser_events = delete_count(**connection, kPurgeBrowserEvents, user_id, cutoff);
  result.sessions = delete_count(**connection, kPurgeSessions, user_id, cutoff);
  if (result.total() == 0) return result;
  log::out("🧹 Purged {} synced rows for user {} (intervals: {}, events: {}, sessions: {})\n", result.total(),
           user_id, result.intervals, result.browser_events, result.sessions);
  if (result.total() > kVacuumAbove) result.vacuumed = (*connection)->execute("VACUUM").has_value();
  return result;
}

SyncCounts count_sync_rows(const PoolSlot& slot, std::string_view user_id) {
  SyncCounts counts;
  auto connection = connect(slot);
  if (!connection) return counts;
  auto& c = **connection;
  counts.unsynced_intervals =
      count(c, "SELECT COUNT(*) FROM activity_intervals WHERE user_id = ? AND synced_to_server = 0", user_id);
  counts.unsynced_browser_events =
      count(c, "SELECT COUNT(*) FROM browser_events WHERE user_id = ? AND synced_to_server = 0", user_id);
  counts.total_intervals = count(c, "SELECT COUNT(*) FROM activity_intervals WHERE user_id = ?", user_id);
  counts.total_browser_events = count(c, "SELECT COUNT(*) FROM browser_events WHERE user_id = ?", user_id);
  counts.total_sessions = count(c, "SELECT COUNT(*) FROM session_summaries WHERE user_id = ?", user_id);
  return counts;
}

std::int64_t count_unsynced_session_intervals(const PoolSlot& slot, std::string_view user_id) {
  auto connection = connect(slot);
  if (!connection) return 0;
  return count(**connection,
               "SELECT COUNT(*) FROM activity_intervals\n"
               "         WHERE user_id = ? AND synced_to_server = 0 AND session_id != ''",
               user_id);
}

DbResult<std::vector<UnsyncedIntervalHead>> latest_unsynced_intervals(const PoolSlot& slot, std::string_view user_id,
                                                                      std::int64_t limit) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)
                       ->cached(
                           "SELECT id, timestamp, application_name FROM activity_intervals\n"
                           "WHERE user_id = ? AND synced_to_server = 0 ORDER BY timestamp DESC LIMIT ?");
  if (!statement) return std::unexpected(database(statement.error()));
  auto& s = **statement;
  s.bind_all(user_id, limit);
  std::vector<UnsyncedIntervalHead> rows;
  while (true) {
    auto row = s.step();
    if (!row) return std::unexpected(database(row.error()));
    if (!*row) break;
    auto id = s.get_text(0);
    auto timestamp = s.get_int64(1);
    auto name = s.get_text(2);
    if (!id || !timestamp || !name)
      return std::unexpected(database(!id ? id.error() : !timestamp ? timestamp.error() : name.error()));
    rows.push_back({std::move(*id), *timestamp, std::move(*name)});
  }
  return rows;
}

}  // namespace velkorin::db
