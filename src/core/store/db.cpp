#include "core/store/db.hpp"

#include "core/base/log.hpp"
#include "core/store/schema.hpp"

namespace velkorin::db {

PoolSlot& DB_POOL = *new PoolSlot;

bool PoolSlot::publish(std::unique_ptr<sqlite::Pool>& pool) {
  sqlite::Pool* expected = nullptr;
  if (!pool_.compare_exchange_strong(expected, pool.get(), std::memory_order_acq_rel)) return false;
  (void)pool.release();
  return true;
}

DbResult<sqlite::Pool*> get_pool(const PoolSlot& slot) {
  sqlite::Pool* pool = slot.pool();
  if (!pool) return std::unexpected(DbError::config(kPoolNotInitialised));
  return pool;
}

DbResult<sqlite::PooledConnection> connect(const PoolSlot& slot) {
  auto pool = get_pool(slot);
  if (!pool) return std::unexpected(pool.error());
  auto connection = (*pool)->acquire();
  if (!connection) return std::unexpected(DbError::database(connection.error()));
  return std::move(*connection);
}

DbResult<std::filesystem::path> get_db_path(const Folders& folders) {
  auto dir = get_app_data_dir(folders);
  if (!dir) return std::unexpected(DbError::config(dir.error()));
  return *dir / "velkorin.db";
}

DbResult<std::unique_ptr<sqlite::Pool>> open_pool(const std::filesystem::path& path) {
  auto pool = sqlite::Pool::open(sqlite::ConnectionSettings{.path = path});
  if (!pool) return std::unexpected(DbError::database(pool.error()));
  return std::move(*pool);
}

DbResult<void> init_db(PoolSlot& slot, const Folders& folders) {
  auto path = get_db_path(folders);
  if (!path) return std::unexpected(path.error());
  if (path->has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path->parent_path(), ec);
    if (ec) return std::unexpected(DbError::io(ec));
  }
  log::out("🗄️  Database path: {}\n", path->string());

  auto pool = open_pool(*path);
  if (!pool) return std::unexpected(pool.error());
  if (auto migrated = run_schema_migrations(**pool); !migrated) {
    (*pool)->close();
    return std::unexpected(migrated.error());
  }
  if (!slot.publish(*pool)) {
    (*pool)->close();
    return std::unexpected(DbError::already_initialised());
  }
  log::out("✅ Database initialised successfully\n");
  return {};
}

}  // namespace velkorin::db
