// One sync pass over 5000 intervals and 5000 browser events in 20 sessions to
// the loopback stand-in service, against the floor of reading the same rows
// with plain SQLite, writing the same JSON bodies and posting them with plain
// libcurl (BM_SyncPass vs BM_SyncFloor; the pass also builds the summaries and
// marks what was accepted). And marking 5000 rows synced in one transaction
// against a commit per row (BM_MarkBatched vs BM_MarkEachCommit).
#include "bench_db.hpp"
#include "core/base/log.hpp"
#include "core/model/session_sync_payload.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/sync_marks.hpp"
#include "core/sync/sync_pass.hpp"
#include "standin/standin.hpp"
#include "support/sample_records.hpp"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <cstdlib>
#include <map>

namespace {

using namespace velkorin;
using bench::BenchDb;

constexpr int kRows = 5000;
constexpr int kSessions = 20;
constexpr const char* kPath = "/api/v1/logs/bulk-upload/desktop-activity";

// Sessions follow one another in time, as tracking makes them.
std::string session_of(int n) {
  const int session = n / (kRows / kSessions);
  return fmt::format("20260101_{:06}_{:04}_abcdef12", session, session);
}

// 5000 intervals and 5000 browser events of user 42, spread over 20 sessions.
void fill(BenchDb& db) {
  auto connection = db::connect(db.slot);
  auto transaction = sqlite::Transaction::begin(**connection);
  ActivityInterval interval = testing::sample_interval();
  interval.domain = "example.com";
  for (int n = 0; n < kRows; ++n) {
    interval.id = fmt::format("i{}", n);
    interval.session_id = session_of(n);
    interval.timestamp = 1'767'000'000 + static_cast<std::uint64_t>(n);
    if (!db::insert_activity_interval(**connection, {"42", "7"}, interval)) std::abort();
  }
  auto event =
      (*connection)
          ->prepare(
              "INSERT INTO browser_events (id, session_id, user_id, org_id, timestamp, event_type, url, domain, "
              "page_title, "
              "duration, user_agent, viewport_width, viewport_height, scroll_depth, click_count, synced_to_server, "
              "created_at) "
              "VALUES (?, ?, '42', '7', ?, 'page_view', 'https://example.com/docs/page', 'example.com', 'Docs', 30, "
              "'Mozilla/5.0', 1920, 1080, 0.5, 3, 0, ?)");
  for (int n = 0; n < kRows; ++n) {
    event->bind_all(fmt::format("e{}", n), session_of(n), 1'767'000'000 + n, 1'767'000'000 + n);
    if (!event->run()) std::abort();
    event->reset();
  }
  (void)transaction->commit();
}

void reset(BenchDb& db) {
  auto connection = db::connect(db.slot);
  (void)(*connection)
      ->execute(
          "UPDATE activity_intervals SET synced_to_server = 0; UPDATE browser_events SET synced_to_server = 0; "
          "UPDATE session_summaries SET synced_to_server = 0; DELETE FROM sync_metadata");
}

// The stand-in answers every upload at once and keeps nothing.
struct Service {
  standin::Service service;
  Service() {
    service.route("POST", kPath, [](const standin::RecordedRequest&) {
      return standin::Reply{.status = 201, .body = "{}", .content_type = "application/json", .headers = {}};
    });
    if (!service.start()) std::abort();
  }
};

void BM_SyncPass(benchmark::State& state) {
  BenchDb db;
  fill(db);
  Service stand_in;
  UserState user;
  User u;
  u.userId = 42;
  u.organisationId = 7;
  u.email = "bench@velkorin.example";
  user.set(u);
  FakeClock clock({}, true);
  SyncConfig config;
  config.api_base_url = stand_in.service.base_url();
  config.api_endpoint = kPath;
  auto client = net::Client::create({.timeout = std::chrono::seconds(60)});
  // No pause between sessions: the floor has none either.
  const sync::PassContext context{.db = db.slot,
                                  .user = user,
                                  .clock = clock,
                                  .zone = nullptr,
                                  .computer_name = "bench",
                                  .pause_between_sessions = std::chrono::milliseconds(0)};
  for (auto _ : state) {
    state.PauseTiming();
    reset(db);
    stand_in.service.clear_requests();
    state.ResumeTiming();
    log::Capture quiet;
    auto result = sync::sync_with_db_source(context, config, *client, "bench-token");
    if (!result.outcome) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_SyncPass)->Unit(benchmark::kMillisecond);

std::string column_text(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}
std::optional<std::string> optional_text(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return column_text(s, i);
}
std::optional<std::int64_t> optional_int(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(s, i);
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_SyncFloor(benchmark::State& state) {
  BenchDb db;
  fill(db);
  Service stand_in;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(db.path().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* intervals = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT id, session_id, user_id, device_id, timestamp, local_timestamp, utc_timestamp, timezone, "
                     "application_name, window_title, page_title, url, domain, url_path, activity_type, category, "
                     "interval_duration, active_duration, idle_duration, keystrokes, mouse_clicks, mouse_moves, "
                     "window_switches, focus_score, productivity_score, distraction_level, project_id, project_name, "
                     "task_id, task_name, screenshot_path, unusual_patterns, tags, notes FROM activity_intervals "
                     "WHERE user_id = '42' AND synced_to_server = 0 ORDER BY timestamp LIMIT 5000",
                     -1, &intervals, nullptr);
  sqlite3_stmt* events = nullptr;
  sqlite3_prepare_v2(raw,
                     "SELECT id, session_id, timestamp, event_type, url, domain, page_title, duration, user_agent, "
                     "referrer, viewport_width, viewport_height, scroll_depth, click_count, form_interactions "
                     "FROM browser_events WHERE user_id = '42' AND synced_to_server = 0 ORDER BY timestamp LIMIT 5000",
                     -1, &events, nullptr);
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Authorization: Bearer bench-token");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  const std::string url = stand_in.service.base_url() + kPath;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  for (auto _ : state) {
    state.PauseTiming();
    stand_in.service.clear_requests();
    state.ResumeTiming();
    std::map<std::string, SessionSyncPayload> sessions;
    while (sqlite3_step(intervals) == SQLITE_ROW) {
      ActivityIntervalData d;
      int c = 0;
      d.id = column_text(intervals, c++);
      d.session_id = column_text(intervals, c++);
      d.user_id = std::atoll(column_text(intervals, c++).c_str());
      d.device_id = column_text(intervals, c++);
      d.timestamp = sqlite3_column_int64(intervals, c++);
      d.local_timestamp = column_text(intervals, c++);
      d.utc_timestamp = column_text(intervals, c++);
      d.timezone = column_text(intervals, c++);
      d.application_name = column_text(intervals, c++);
      d.window_title = column_text(intervals, c++);
      d.page_title = optional_text(intervals, c++);
      d.url = optional_text(intervals, c++);
      d.domain = optional_text(intervals, c++);
      d.url_path = optional_text(intervals, c++);
      d.activity_type = column_text(intervals, c++);
      d.category = column_text(intervals, c++);
      d.interval_duration = sqlite3_column_int64(intervals, c++);
      d.active_duration = sqlite3_column_int64(intervals, c++);
      d.idle_duration = sqlite3_column_int64(intervals, c++);
      d.keystrokes = sqlite3_column_int64(intervals, c++);
      d.mouse_clicks = sqlite3_column_int64(intervals, c++);
      d.mouse_moves = sqlite3_column_int64(intervals, c++);
      d.window_switches = sqlite3_column_int64(intervals, c++);
      d.focus_score = sqlite3_column_double(intervals, c++);
      d.productivity_score = sqlite3_column_double(intervals, c++);
      d.distraction_level = sqlite3_column_double(intervals, c++);
      d.project_id = optional_int(intervals, c++);
      d.project_name = optional_text(intervals, c++);
      d.task_id = optional_int(intervals, c++);
      d.task_name = optional_text(intervals, c++);
      d.screenshot_path = optional_text(intervals, c++);
      d.unusual_patterns = string_list_from_column(column_text(intervals, c++));
      d.tags = string_list_from_column(column_text(intervals, c++));
      d.notes = optional_text(intervals, c++);
      auto& payload = sessions[d.session_id];
      payload.intervals.push_back(std::move(d));
    }
    sqlite3_reset(intervals);
    while (sqlite3_step(events) == SQLITE_ROW) {
      BrowserEventData e;
      int c = 0;
      e.id = column_text(events, c++);
      e.session_id = column_text(events, c++);
      e.timestamp = sqlite3_column_int64(events, c++);
      e.event_type = column_text(events, c++);
      e.url = column_text(events, c++);
      e.domain = column_text(events, c++);
      e.page_title = column_text(events, c++);
      e.duration = sqlite3_column_int64(events, c++);
      e.user_agent = optional_text(events, c++);
      e.referrer = optional_text(events, c++);
      e.viewport_width = optional_int(events, c++);
      e.viewport_height = optional_int(events, c++);
      if (sqlite3_column_type(events, c) != SQLITE_NULL) e.scroll_depth = sqlite3_column_double(events, c) * 100.0;
      ++c;
      e.click_count = optional_int(events, c++);
      e.form_interactions = optional_int(events, c++);
      sessions[e.session_id].browser_events.push_back(std::move(e));
    }
    sqlite3_reset(events);
    for (auto& [id, payload] : sessions) {
      payload.session_summary.session_id = id;
      const std::string body = serialize_session_sync_payload(payload);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      if (curl_easy_perform(curl) != CURLE_OK) std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * 2);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  sqlite3_finalize(intervals);
  sqlite3_finalize(events);
  sqlite3_close(raw);
}
BENCHMARK(BM_SyncFloor)->Unit(benchmark::kMillisecond);

std::vector<std::string> interval_ids() {
  std::vector<std::string> ids;
  for (int n = 0; n < kRows; ++n) ids.push_back(fmt::format("i{}", n));
  return ids;
}

void BM_MarkBatched(benchmark::State& state) {
  BenchDb db;
  fill(db);
  const auto ids = interval_ids();
  for (auto _ : state) {
    if (!db::mark_intervals_synced(db.slot, ids, 1'767'000'000)) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MarkBatched)->Unit(benchmark::kMillisecond);

// The same updates, each committed on its own.
void BM_MarkEachCommit(benchmark::State& state) {
  BenchDb db;
  fill(db);
  const auto ids = interval_ids();
  sqlite3* raw = nullptr;
  sqlite3_open_v2(db.path().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  sqlite3_stmt* mark = nullptr;
  sqlite3_prepare_v2(raw, "UPDATE activity_intervals SET synced_to_server = 1, updated_at = ? WHERE id = ?", -1, &mark,
                     nullptr);
  for (auto _ : state) {
    for (const auto& id : ids) {
      sqlite3_bind_int64(mark, 1, 1'767'000'000);
      sqlite3_bind_text(mark, 2, id.c_str(), static_cast<int>(id.size()), SQLITE_STATIC);
      if (sqlite3_step(mark) != SQLITE_DONE) std::abort();
      sqlite3_reset(mark);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(mark);
  sqlite3_close(raw);
}
BENCHMARK(BM_MarkEachCommit)->Unit(benchmark::kMillisecond);

}  // namespace
