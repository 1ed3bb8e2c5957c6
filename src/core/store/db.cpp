#include "core/store/db.hpp"

#include "core/base/log.hpp"
#include "core/platform/private_dir.hpp"
#include "core/store/schema.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velkorin::db {

bool PoolSlot::publish(std::unique_ptr<sqlite::Pool>& pool) {
  sqlite::Pool* expected = nullptr;
  if (!pool_.compare_exchange_strong(expected, pool.get(), std::memory_order_acq_rel)) return false;
  (void)pool.release();
  return true;
}

void PoolSlot::set_failure(std::string text) {
  std::lock_guard lock(failure_mutex_);
  failure_ = std::move(text);
}

std::optional<std::string> PoolSlot::failure() const {
  std::lock_guard lock(failure_mutex_);
  return failure_;
}

namespace {

// What is wrong at `path` when SQLite could not open it; SQLite's own text
// ("unable to open database file") says neither what nor where.
std::string open_failure(const std::filesystem::path& path, const std::string& sqlite_text) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return fmt::format("{} is a symbolic link, which the store never follows", path.string());
    if (!S_ISREG(st.st_mode)) return fmt::format("{} is not a regular file", path.string());
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) return fmt::format("{}: {}", path.string(), std::strerror(errno));
  if (fd >= 0) ::close(fd);
  if (fd < 0 && ::access(path.parent_path().c_str(), W_OK | X_OK) != 0)
    return fmt::format("{}: {}", path.parent_path().string(), std::strerror(errno));
  return fmt::format("{}: {}", path.string(), sqlite_text);
}

}  // namespace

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

namespace {

DbResult<void> open_and_publish(PoolSlot& slot, const Folders& folders) {
  auto path = get_db_path(folders);
  if (!path) return std::unexpected(path.error());
  // The store holds window titles and addresses: its folder is private, and
  // the file is made 0600 before SQLite opens it, whose -wal and -shm files
  // take the store's mode.
  auto folder = open_private_dir(path->parent_path());
  if (!folder) return std::unexpected(DbError::io(folder.error()));
  if (auto made = open_private_file(*folder, path->filename().string(), Existing::open); !made)
    return std::unexpected(DbError{DbErrorKind::Database, open_failure(*path, made.error().message()), 0});
  log::out("🗄️  Database path: {}\n", path->string());

  auto pool = open_pool(*path);
  if (!pool) {
    auto error = pool.error();
    if (error.kind == DbErrorKind::Database) error.message = open_failure(*path, error.message);
    return std::unexpected(error);
  }
  if (auto migrated = run_schema_migrations(**pool); !migrated) {
    (*pool)->close();
    auto error = migrated.error();
    if (error.kind == DbErrorKind::Database) error.message = fmt::format("{}: {}", path->string(), error.message);
    return std::unexpected(error);
  }
  if (!slot.publish(*pool)) {
    (*pool)->close();
    return std::unexpected(DbError::already_initialised());
  }
  log::out("✅ Database initialised successfully\n");
  return {};
}

}  // namespace

DbResult<void> init_db(PoolSlot& slot, const Folders& folders) {
  auto opened = open_and_publish(slot, folders);
  if (!opened && opened.error().kind != DbErrorKind::AlreadyInitialised) slot.set_failure(opened.error().display());
  return opened;
}

DbResult<void> checkpoint(const PoolSlot& slot, std::chrono::milliseconds wait) {
  auto connection = connect(slot);
  if (!connection) return std::unexpected(connection.error());
  sqlite3* handle = (*connection)->handle();
  sqlite3_busy_timeout(handle, static_cast<int>(wait.count()));
  int log_frames = 0, folded = 0;
  const int code = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log_frames, &folded);
  // The connection goes back to the pool with the store's own patience.
  sqlite3_busy_timeout(handle, static_cast<int>(sqlite::ConnectionSettings{}.busy_timeout.count()));
  if (code != SQLITE_OK) return std::unexpected(DbError::database(sqlite::Error{code, sqlite3_errmsg(handle)}));
  return {};
}

}  // namespace velkorin::db
