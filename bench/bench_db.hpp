#pragma once
// A fresh database file with the current schema for a benchmark, removed with the object.
#include "core/store/db.hpp"
#include "core/store/schema.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace velkorin::bench {

struct BenchDb {
  std::filesystem::path dir;
  db::PoolSlot slot;
  BenchDb() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkorin-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    auto pool = db::open_pool(dir / "velkorin.db");
    // The schema run prints its completion line; keep it out of the report.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    (void)db::run_schema_migrations(**pool);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(null);
    ::close(saved);
    slot.publish(*pool);
  }
  ~BenchDb() { std::filesystem::remove_all(dir); }
  std::filesystem::path path() const { return dir / "velkorin.db"; }
};

// A raw connection with the store's settings, for the raw library's side of a comparison.
inline sqlite3* open_raw(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON", nullptr, nullptr,
               nullptr);
  return db;
}

}  // namespace velkorin::bench
