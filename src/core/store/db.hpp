#pragma once
// Opening the main database "velkorin.db" and the one process-wide pool that
// every store operation borrows its connections from.
#include "core/platform/folders.hpp"
#include "core/store/db_error.hpp"
#include "core/store/pool.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin::db {

inline constexpr const char* kPoolNotInitialised = "DB pool not initialised — call db::init_db() at startup";

// A slot that holds a pool once set and is never cleared or replaced. Reading
// it takes no lock. The program owns one and never destroys it, so threads
// still working at exit never see it torn down; tests make their own.
class PoolSlot {
public:
  PoolSlot() = default;
  PoolSlot(const PoolSlot&) = delete;
  PoolSlot& operator=(const PoolSlot&) = delete;
  ~PoolSlot() { delete pool_.load(); }

  // Publishes the pool unless one is already there. Of two concurrent calls
  // exactly one wins; the loser keeps its pool (returns false).
  bool publish(std::unique_ptr<sqlite::Pool>& pool);
  sqlite::Pool* pool() const { return pool_.load(std::memory_order_acquire); }

  // Why the store could not be opened, once init_db has failed: signing in
  // is then refused with this text instead of running on without a store.
  void set_failure(std::string text);
  std::optional<std::string> failure() const;

private:
  mutable std::mutex failure_mutex_;
  std::optional<std::string> failure_;
  std::atomic<sqlite::Pool*> pool_{nullptr};
};

// The published pool, or the Config error kPoolNotInitialised. Never waits or opens anything.
DbResult<sqlite::Pool*> get_pool(const PoolSlot& slot);
// get_pool, then a connection from it.
DbResult<sqlite::PooledConnection> connect(const PoolSlot& slot);

// "velkorin.db" in the application-data folder.
DbResult<std::filesystem::path> get_db_path(const Folders& folders);

// A pool on `path` with the store's connection settings (WAL, synchronous
// NORMAL, 10 s busy time-out, foreign keys on; at most 10 connections, 30 s
// acquire time-out). The file is created when missing and opened once to
// prove it is a database.
DbResult<std::unique_ptr<sqlite::Pool>> open_pool(const std::filesystem::path& path);

// Creates the folder, opens the pool, brings the schema up to date and only
// then publishes the pool in `slot`. Prints nothing on failure: the caller
// reports it. A failure names the store's path and what is wrong there (a
// link, no permission, no space, not a database, ...) and is kept in `slot`. A second call fails with
// AlreadyInitialised and leaves the first pool serving.
DbResult<void> init_db(PoolSlot& slot, const Folders& folders);

// Folds the write-ahead log into the store file and empties it, so the file
// alone holds everything written so far (a copy or backup of it is whole).
// Waits at most `wait` for a writer or an older reader to finish; busy, the
// log stays beside the file, as safe as ever.
DbResult<void> checkpoint(const PoolSlot& slot, std::chrono::milliseconds wait = std::chrono::seconds(2));

}  // namespace velkorin::db
