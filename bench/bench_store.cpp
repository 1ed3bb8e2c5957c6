// The store's interval writes and the sync pass's unsynced read against plain
// prepared SQLite statements doing the same work on the same kind of file.
// Compare each BM_Store* with the BM_Raw* of the same name.
#include "bench_db.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/schema.hpp"
#include "core/store/sync_queries.hpp"
#include "support/sample_records.hpp"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velkorin;
using bench::BenchDb;

constexpr int kUnsyncedRows = 5000;

// A browser interval with every column filled, owned by the signed-in user.
ActivityInterval sample_interval() {
  ActivityInterval i = testing::sample_interval();
  i.user_id.reset();
  i.page_title = "Docs";
  i.domain = "example.com";
  i.url_path = "/a";
  i.task_id = 345;
  i.task_name = "Review";
  i.tags = {"focus", "deep-work"};
  return i;
}

constexpr const char* kRawInsert =
    "INSERT OR IGNORE INTO activity_intervals (id, session_id, user_id, org_id, device_id, timestamp, "
    "local_timestamp, utc_timestamp, timezone, application_name, window_title, page_title, url, domain, url_path, "
    "activity_type, category, interval_duration, active_duration, idle_duration, keystrokes, mouse_clicks, "
    "mouse_moves, window_switches, focus_score, productivity_score, distraction_level, project_id, project_name, "
    "task_id, task_name, screenshot_path, unusual_patterns, tags, notes, synced_to_server, sync_attempts, "
    "last_sync_attempt, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

void text(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text64(s, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
void text(sqlite3_stmt* s, int i, const std::optional<std::string>& v) {
  if (v) text(s, i, *v);
  else sqlite3_bind_null(s, i);
}
void integer(sqlite3_stmt* s, int i, std::int64_t v) { sqlite3_bind_int64(s, i, v); }
void integer(sqlite3_stmt* s, int i, const std::optional<std::uint64_t>& v) {
  if (v) sqlite3_bind_int64(s, i, static_cast<std::int64_t>(*v));
  else sqlite3_bind_null(s, i);
}

// The same work as the store's insert: list columns as JSON, 40 binds, one step.
void raw_insert(sqlite3_stmt* s, const ActivityInterval& i, const std::string& user_id, const std::string& org_id) {
  const std::string patterns = json_string_list(i.unusual_patterns);
  const std::string tags = json_string_list(i.tags);
  text(s, 1, i.id);
  text(s, 2, i.session_id);
  text(s, 3, i.user_id && !i.user_id->empty() ? *i.user_id : user_id);
  text(s, 4, org_id);
  text(s, 5, i.device_id);
  integer(s, 6, static_cast<std::int64_t>(i.timestamp));
  text(s, 7, i.local_timestamp);
  text(s, 8, i.utc_timestamp);
  text(s, 9, i.timezone);
  text(s, 10, i.application_name);
  text(s, 11, i.window_title);
  text(s, 12, i.page_title);
  text(s, 13, i.url);
  text(s, 14, i.domain);
  text(s, 15, i.url_path);
  text(s, 16, i.activity_type);
  text(s, 17, i.category);
  integer(s, 18, static_cast<std::int64_t>(i.interval_duration));
  integer(s, 19, static_cast<std::int64_t>(i.active_duration));
  integer(s, 20, static_cast<std::int64_t>(i.idle_duration));
  integer(s, 21, i.keystrokes);
  integer(s, 22, i.mouse_clicks);
  integer(s, 23, i.mouse_moves);
  integer(s, 24, i.window_switches);
  sqlite3_bind_double(s, 25, i.focus_score);
  sqlite3_bind_double(s, 26, i.productivity_score);
  sqlite3_bind_double(s, 27, i.distraction_level);
  integer(s, 28, i.project_id);
  text(s, 29, i.project_name);
  integer(s, 30, i.task_id);
  text(s, 31, i.task_name);
  text(s, 32, i.screenshot_path);
  text(s, 33, patterns);
  text(s, 34, tags);
  text(s, 35, i.notes);
  integer(s, 36, i.synced_to_server ? 1 : 0);
  integer(s, 37, i.sync_attempts);
  integer(s, 38, i.last_sync_attempt);
  integer(s, 39, static_cast<std::int64_t>(i.created_at));
  integer(s, 40, static_cast<std::int64_t>(i.updated_at));
  if (sqlite3_step(s) != SQLITE_DONE) std::abort();
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

void BM_StoreInsertEach(benchmark::State& state) {
  BenchDb bench;
  UserState user;
  User u;
  u.userId = 42;
  u.organisationId = 7;
  user.set(u);
  ActivityInterval interval = sample_interval();
  std::uint64_t n = 0;
  for (auto _ : state) {
    interval.id = std::to_string(n++);
    if (!db::insert_activity_interval(bench.slot, user, interval)) std::abort();
  }
}
BENCHMARK(BM_StoreInsertEach);

void BM_RawInsertEach(benchmark::State& state) {
  BenchDb bench;
  sqlite3* db = bench::open_raw(bench.path());
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, kRawInsert, -1, &insert, nullptr);
  ActivityInterval interval = sample_interval();
  std::uint64_t n = 0;
  for (auto _ : state) {
    interval.id = std::to_string(n++);
    raw_insert(insert, interval, "42", "7");
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(BM_RawInsertEach);

void BM_StoreInsertBatch(benchmark::State& state) {
  BenchDb bench;
  const UserContext user{"42", "7"};
  ActivityInterval interval = sample_interval();
  std::uint64_t n = 0;
  for (auto _ : state) {
    auto connection = db::connect(bench.slot);
    auto transaction = sqlite::Transaction::begin(**connection);
    for (int k = 0; k < state.range(0); ++k) {
      interval.id = std::to_string(n++);
      if (!db::insert_activity_interval(**connection, user, interval)) std::abort();
    }
    if (!transaction->commit()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreInsertBatch)->Arg(100);

void BM_RawInsertBatch(benchmark::State& state) {
  BenchDb bench;
  sqlite3* db = bench::open_raw(bench.path());
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, kRawInsert, -1, &insert, nullptr);
  ActivityInterval interval = sample_interval();
  std::uint64_t n = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int k = 0; k < state.range(0); ++k) {
      interval.id = std::to_string(n++);
      raw_insert(insert, interval, "42", "7");
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(BM_RawInsertBatch)->Arg(100);

// 5000 unsynced rows of the user among synced ones and another user's.
void fill_for_read(BenchDb& bench) {
  auto connection = db::connect(bench.slot);
  auto transaction = sqlite::Transaction::begin(**connection);
  ActivityInterval interval = sample_interval();
  for (int k = 0; k < kUnsyncedRows * 2; ++k) {
    interval.id = std::to_string(k);
    interval.timestamp = 1709287200 + static_cast<std::uint64_t>(k) * 60;
    interval.synced_to_server = k % 4 == 1;
    const bool other_user = k % 4 == 3;
    if (!db::insert_activity_interval(**connection, UserContext{other_user ? "43" : "42", "7"}, interval)) std::abort();
  }
  (void)transaction->commit();
}

void BM_StoreReadUnsynced(benchmark::State& state) {
  BenchDb bench;
  fill_for_read(bench);
  for (auto _ : state) {
    auto rows = db::get_unsynced_intervals(bench.slot, "42", kUnsyncedRows);
    if (!rows || rows->size() != kUnsyncedRows) std::abort();
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * kUnsyncedRows);
}
BENCHMARK(BM_StoreReadUnsynced)->Unit(benchmark::kMillisecond);

std::string column_text(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}
std::optional<std::string> column_optional_text(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return column_text(s, i);
}
std::optional<std::int64_t> column_optional_int(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s, i);
}

// The same read by column position, without any type checks.
void BM_RawReadUnsynced(benchmark::State& state) {
  BenchDb bench;
  fill_for_read(bench);
  sqlite3* db = bench::open_raw(bench.path());
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, session_id, user_id, org_id, device_id, timestamp, local_timestamp, utc_timestamp, "
                     "timezone, application_name, window_title, page_title, url, domain, url_path, activity_type, "
                     "category, interval_duration, active_duration, idle_duration, keystrokes, mouse_clicks, "
                     "mouse_moves, window_switches, focus_score, productivity_score, distraction_level, project_id, "
                     "project_name, task_id, task_name, screenshot_path, unusual_patterns, tags, notes, "
                     "synced_to_server, sync_attempts, last_sync_attempt, created_at, updated_at "
                     "FROM activity_intervals WHERE user_id = ? AND synced_to_server = 0 AND session_id != '' "
                     "AND session_id IS NOT NULL ORDER BY timestamp ASC LIMIT ?",
                     -1, &select, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, "42", -1, SQLITE_STATIC);
    sqlite3_bind_int64(select, 2, kUnsyncedRows);
    std::vector<ActivityIntervalRow> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
      ActivityIntervalRow r;
      int c = 0;
      r.id = column_text(select, c++);
      r.session_id = column_text(select, c++);
      r.user_id = column_text(select, c++);
      r.org_id = column_text(select, c++);
      r.device_id = column_text(select, c++);
      r.timestamp = sqlite3_column_int64(select, c++);
      r.local_timestamp = column_text(select, c++);
      r.utc_timestamp = column_text(select, c++);
      r.timezone = column_text(select, c++);
      r.application_name = column_text(select, c++);
      r.window_title = column_text(select, c++);
      r.page_title = column_optional_text(select, c++);
      r.url = column_optional_text(select, c++);
      r.domain = column_optional_text(select, c++);
      r.url_path = column_optional_text(select, c++);
      r.activity_type = column_text(select, c++);
      r.category = column_text(select, c++);
      r.interval_duration = sqlite3_column_int64(select, c++);
      r.active_duration = sqlite3_column_int64(select, c++);
      r.idle_duration = sqlite3_column_int64(select, c++);
      r.keystrokes = sqlite3_column_int64(select, c++);
      r.mouse_clicks = sqlite3_column_int64(select, c++);
      r.mouse_moves = sqlite3_column_int64(select, c++);
      r.window_switches = sqlite3_column_int64(select, c++);
      r.focus_score = sqlite3_column_double(select, c++);
      r.productivity_score = sqlite3_column_double(select, c++);
      r.distraction_level = sqlite3_column_double(select, c++);
      r.project_id = column_optional_int(select, c++);
      r.project_name = column_optional_text(select, c++);
      r.task_id = column_optional_int(select, c++);
      r.task_name = column_optional_text(select, c++);
      r.screenshot_path = column_optional_text(select, c++);
      r.unusual_patterns = column_text(select, c++);
      r.tags = column_text(select, c++);
      r.notes = column_optional_text(select, c++);
      r.synced_to_server = sqlite3_column_int64(select, c++);
      r.sync_attempts = sqlite3_column_int64(select, c++);
      r.last_sync_attempt = column_optional_int(select, c++);
      r.created_at = sqlite3_column_int64(select, c++);
      r.updated_at = sqlite3_column_int64(select, c++);
      rows.push_back(std::move(r));
    }
    sqlite3_reset(select);
    auto intervals = intervals_from_rows(std::move(rows));
    if (intervals.size() != kUnsyncedRows) std::abort();
    benchmark::DoNotOptimize(intervals);
  }
  state.SetItemsProcessed(state.iterations() * kUnsyncedRows);
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_RawReadUnsynced)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The floor of any read: stepping the same rows in SQLite without decoding them.
void BM_RawStepUnsynced(benchmark::State& state) {
  BenchDb bench;
  fill_for_read(bench);
  sqlite3* db = bench::open_raw(bench.path());
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM activity_intervals WHERE user_id = ? AND synced_to_server = 0 AND session_id != '' "
                     "AND session_id IS NOT NULL ORDER BY timestamp ASC LIMIT ?",
                     -1, &select, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, "42", -1, SQLITE_STATIC);
    sqlite3_bind_int64(select, 2, kUnsyncedRows);
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ++rows;
    sqlite3_reset(select);
    if (rows != kUnsyncedRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kUnsyncedRows);
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_RawStepUnsynced)->Unit(benchmark::kMillisecond);

}  // namespace
