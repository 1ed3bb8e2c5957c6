#include "core/store/session_sync_flag.hpp"

namespace velkorin::db {

DbResult<bool> is_session_synced(const PoolSlot& slot, std::string_view session_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  // typeof keeps a text '1' or a real 1.0 from counting as synced.
  auto statement =
      (*connection)
          ->cached(
              "SELECT typeof(synced_to_server) = 'integer' AND synced_to_server = 1 FROM session_summaries "
              "WHERE session_id = ?");
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(session_id);
  auto row = (*statement)->step();
  if (!row) return std::unexpected(DbError::database(row.error()));
  if (!*row) return false;
  auto synced = (*statement)->get_int64(0);
  if (!synced) return std::unexpected(DbError::database(synced.error()));
  return *synced == 1;
}

DbResult<void> flag_session_for_resync(const PoolSlot& slot, std::string_view session_id) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  auto statement = (*connection)->cached("UPDATE session_summaries SET synced_to_server = 0 WHERE session_id = ?");
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  (*statement)->bind_all(session_id);
  if (auto done = (*statement)->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

}  // namespace velkorin::db
