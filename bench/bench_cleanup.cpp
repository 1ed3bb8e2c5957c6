// The purge after each sync pass and the start-up clean-up of intervals without
// a session, with nothing to delete, on stores holding 1k to 1M rows a table:
// each should cost the same at every size. BM_Store* runs the store's call,
// BM_Raw* the same DELETE on a plain connection, and BM_RawOld* the search the
// store made before (the purge through the unsynced index, the clean-up with
// its OR IS NULL) for comparison.
#include "bench_db.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/sync_marks.hpp"
#include "support/history_rows.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace velkorin;
using bench::BenchDb;

constexpr std::int64_t kCutoff = 1'000'000;

// One store per size, filled once and shared by every benchmark of that size:
// every row synced after the cut-off, every interval with a session.
BenchDb& store(std::int64_t rows) {
  static std::map<std::int64_t, std::unique_ptr<BenchDb>> stores;
  auto& slot = stores[rows];
  if (!slot) {
    slot = std::make_unique<BenchDb>();
    auto connection = db::connect(slot->slot);
    const std::string fill = testing::history_rows_sql(
        {.prefix = "h-", .user_id = "42", .count = rows, .synced = true, .written = kCutoff + 10});
    if (!connection || !(*connection)->execute("PRAGMA cache_size = -262144") ||
        !(*connection)->execute(fill.c_str()) || !(*connection)->execute("PRAGMA cache_size = -2000"))
      std::abort();
  }
  return *slot;
}

// Runs the given DELETEs, prepared once, with the user and cut-off bound where
// they take them; aborts if any deletes a row.
void raw_deletes(benchmark::State& state, std::initializer_list<const char*> sql) {
  sqlite3* db = bench::open_raw(store(state.range(0)).path());
  std::vector<sqlite3_stmt*> statements;
  for (const char* text : sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, text, -1, &s, nullptr) != SQLITE_OK) std::abort();
    statements.push_back(s);
  }
  for (auto _ : state) {
    for (sqlite3_stmt* s : statements) {
      if (sqlite3_bind_parameter_count(s) == 2) {
        sqlite3_bind_text(s, 1, "42", -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 2, kCutoff);
      }
      if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(db) != 0) std::abort();
      sqlite3_reset(s);
    }
  }
  for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
  sqlite3_close(db);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMicrosecond);
}

void BM_StorePurge(benchmark::State& state) {
  BenchDb& bench = store(state.range(0));
  for (auto _ : state) {
    if (db::purge_old_synced_data(bench.slot, "42", kCutoff).total() != 0) std::abort();
  }
}
BENCHMARK(BM_StorePurge)->Apply(sizes);

void BM_RawPurge(benchmark::State& state) {
  raw_deletes(state, {"DELETE FROM activity_intervals WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?",
                      "DELETE FROM browser_events WHERE user_id = ? AND synced_to_server = 1 AND created_at < ?",
                      "DELETE FROM session_summaries WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?"});
}
BENCHMARK(BM_RawPurge)->Apply(sizes);

void BM_RawOldPurge(benchmark::State& state) {
  raw_deletes(state, {"DELETE FROM activity_intervals INDEXED BY idx_intervals_user_unsynced "
                      "WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?",
                      "DELETE FROM browser_events INDEXED BY idx_browser_events_user_unsynced "
                      "WHERE user_id = ? AND synced_to_server = 1 AND created_at < ?",
                      "DELETE FROM session_summaries INDEXED BY idx_sessions_user "
                      "WHERE user_id = ? AND synced_to_server = 1 AND updated_at < ?"});
}
BENCHMARK(BM_RawOldPurge)->Apply(sizes);

void BM_StoreCleanUp(benchmark::State& state) {
  BenchDb& bench = store(state.range(0));
  for (auto _ : state) {
    if (db::delete_malformed_intervals(bench.slot).value_or(1) != 0) std::abort();
  }
}
BENCHMARK(BM_StoreCleanUp)->Apply(sizes);

void BM_RawCleanUp(benchmark::State& state) {
  raw_deletes(state, {"DELETE FROM activity_intervals WHERE session_id = ''"});
}
BENCHMARK(BM_RawCleanUp)->Apply(sizes);

void BM_RawOldCleanUp(benchmark::State& state) {
  raw_deletes(state, {"DELETE FROM activity_intervals WHERE session_id = '' OR session_id IS NULL"});
}
BENCHMARK(BM_RawOldCleanUp)->Apply(sizes);

}  // namespace
