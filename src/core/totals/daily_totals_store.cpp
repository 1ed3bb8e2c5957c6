#include "core/totals/daily_totals_store.hpp"

namespace velkorin {

db::DbResult<DayTotals> load_daily_totals(const db::PoolSlot& pool, std::string_view date, std::string_view user_id) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement =
      (*connection)
          ->cached("SELECT total_seconds, break_seconds FROM daily_time_totals WHERE date = ? AND user_id = ?");
  if (!statement) return std::unexpected(db::DbError::database(statement.error()));
  (*statement)->bind_all(date, user_id);
  auto row = (*statement)->step();
  if (!row) return std::unexpected(db::DbError::database(row.error()));
  if (!*row) return DayTotals{};
  auto total = (*statement)->get_int64(0);
  if (!total) return std::unexpected(db::DbError::database(total.error()));
  auto breaks = (*statement)->get_int64(1);
  if (!breaks) return std::unexpected(db::DbError::database(breaks.error()));
  return DayTotals{*total, *breaks};
}

db::DbResult<void> upsert_daily_totals(const db::PoolSlot& pool, const Clock& clock, std::string_view date,
                                       std::string_view user_id, std::string_view org_id, std::uint64_t total_seconds,
                                       std::uint64_t break_seconds) {
  auto connection = db::connect(pool);
  if (!connection) return std::unexpected(connection.error());
  auto statement =
      (*connection)
          ->cached(
              "INSERT INTO daily_time_totals (date, user_id, org_id, total_seconds, break_seconds, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?) "
              "ON CONFLICT(date, user_id) DO UPDATE SET org_id = excluded.org_id, "
              "total_seconds = excluded.total_seconds, break_seconds = excluded.break_seconds, "
              "updated_at = excluded.updated_at");
  if (!statement) return std::unexpected(db::DbError::database(statement.error()));
  auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  (*statement)
      ->bind_all(date, user_id, org_id, static_cast<std::int64_t>(total_seconds),
                 static_cast<std::int64_t>(break_seconds), std::int64_t{now < 0 ? 0 : now});
  if (auto done = (*statement)->run(); !done) return std::unexpected(db::DbError::database(done.error()));
  return {};
}

}  // namespace velkorin
