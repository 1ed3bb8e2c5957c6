#include "core/store/db.hpp"

#include "core/base/log.hpp"
#include "core/platform/private_dir.hpp"
#include "core/store/schema.hpp"

#include <fmt/format.h>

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
  // The store holds window titles and addresses: its folder is private, and
  // the file is made 0600 before SQLite opens it, whose -wal and -shm files
  // take the store's mode.
  auto folder = open_private_dir(path->parent_path());
  if (!folder) return std::unexpected(DbError::io(folder.error()));
  if (auto made = open_private_file(*folder, path->filename().string(), Existing::open); !made)
    return std::unexpected(DbError::io(fmt::format("cannot create {}: {}", path->string(), made.error().message())));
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
