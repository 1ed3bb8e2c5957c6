#include "core/store/open_interval_store.hpp"

#include "core/store/activity_store.hpp"
#include "core/store/interval_binding.hpp"
#include "core/store/row_decoders.hpp"

namespace velkorin::db {
namespace {

const std::string& save_sql() {
  static const std::string sql = "INSERT OR REPLACE INTO open_interval (slot, day, day_total, day_breaks, " +
                                 interval_column_names() + ") VALUES (1, ?, ?, ?, " + interval_placeholders() + ")";
  return sql;
}

constexpr const char* kReadInterval = "SELECT * FROM open_interval WHERE slot = 1";
constexpr const char* kReadDay = "SELECT day, day_total, day_breaks FROM open_interval WHERE slot = 1";
constexpr const char* kClear = "DELETE FROM open_interval";

DbResult<void> clear(sqlite::Connection& connection) {
  if (auto done = connection.execute(kClear); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

}  // namespace

DbResult<void> save_interval_progress(const PoolSlot& slot, const IntervalProgress& p) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(save_sql());
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(p.day, p.day_total, p.day_breaks);
  bind_interval(**statement, 4, p.owner, p.interval);
  if (auto done = (*statement)->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

DbResult<std::optional<IntervalProgress>> read_interval_progress(const PoolSlot& slot) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached(kReadInterval);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  auto rows = read_rows<ActivityIntervalRow>(**statement);
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::nullopt;
  IntervalProgress progress;
  progress.owner = {.user_id = rows->front().user_id, .org_id = rows->front().org_id};
  progress.interval = interval_from_row(std::move(rows->front()));

  auto day = (*connection)->cached(kReadDay);
  if (!day) return std::unexpected(DbError::database(day.error()));
  auto found = (*day)->step();
  if (!found) return std::unexpected(DbError::database(found.error()));
  if (!*found) return std::nullopt;  // deleted between the two reads
  auto text = (*day)->get_text(0);
  auto total = (*day)->get_int64(1);
  auto breaks = (*day)->get_int64(2);
  if (!text || !total || !breaks)
    return std::unexpected(DbError::database(!text ? text.error() : !total ? total.error() : breaks.error()));
  progress.day = std::move(*text);
  progress.day_total = static_cast<std::uint64_t>(*total);
  progress.day_breaks = static_cast<std::uint64_t>(*breaks);
  return progress;
}

DbResult<bool> commit_interval_progress(const PoolSlot& slot, const IntervalProgress& progress) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto transaction = sqlite::Transaction::begin(**connection);
  if (!transaction) return std::unexpected(DbError::database(transaction.error()));
  if (auto stored = insert_activity_interval(**connection, progress.owner, progress.interval); !stored)
    return std::unexpected(stored.error());
  const bool anew = (*connection)->changes() > 0;
  if (auto cleared = clear(**connection); !cleared) return std::unexpected(cleared.error());
  if (auto committed = transaction->commit(); !committed) return std::unexpected(DbError::database(committed.error()));
  return anew;
}

DbResult<void> clear_interval_progress(const PoolSlot& slot) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  return clear(**connection);
}

}  // namespace velkorin::db
