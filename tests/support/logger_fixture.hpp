#pragma once
// An activity logger on a real store in a temporary folder, virtual time and a
// desktop of the test's choosing, with helpers that drive a logger run tick by
// tick the way the tracking start and stop do.
#include "core/logger/activity_logger.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/fake/fake_foreground_window.hpp"
#include "core/platform/fake/fake_idle_probe.hpp"
#include "core/platform/fake/fake_input_hooks.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/break_store.hpp"
#include "core/store/sync_queries.hpp"
#include "support/eventually.hpp"
#include "support/store_fixture.hpp"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace velkorin::testing {

using namespace std::chrono_literals;

// 2026-03-02 09:00:00 UTC.
inline constexpr Clock::SystemTime kStart{std::chrono::seconds{1'772'442'000}};

// Everything but the desktop. Predictable ids: "00000001-…", "00000002-…".
struct LoggerParts {
  explicit LoggerParts(const date::time_zone* zone = date::locate_zone("UTC")) : state(clock, zone, slot, next_id()) {
    state.storage_news.attach(app);
  }

  // Several threads may ask at once (the bridge's connections).
  static IdGenerator next_id() {
    return [n = std::make_shared<std::atomic<unsigned>>(0)] {
      return fmt::format("{:08x}-0000-4000-8000-000000000000", ++*n);
    };
  }
  // Opens the store with its schema; false (with a test failure) when it cannot.
  bool open_store() {
    auto pool = db::open_pool(tmp / "velkorin.db");
    if (!pool || !db::run_schema_migrations(**pool) || !slot.publish(*pool)) {
      ADD_FAILURE() << "the store did not open";
      return false;
    }
    return true;
  }
  std::vector<std::string> rows(const std::string& sql) {
    auto connection = db::connect(slot);
    if (!connection) return {};
    return query_rows(**connection, sql);
  }
  // Every stored interval, oldest first.
  std::vector<ActivityInterval> stored() {
    std::vector<ActivityInterval> all;
    for (const auto& session : rows("SELECT DISTINCT session_id FROM activity_intervals")) {
      auto intervals = db::get_intervals_for_session(slot, session);
      if (intervals) all.insert(all.end(), intervals->begin(), intervals->end());
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
    return all;
  }
  std::size_t count_events(std::string_view name) const {
    const auto names = event_names();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& e : app.events()) names.push_back(e.name);
    return names;
  }

  TempDir tmp;
  db::PoolSlot slot;
  FakeClock clock{kStart};
  AppState state;
  FakeEnv env{{"COMPUTERNAME", "test-pc"}};
  Folders folders = Folders::rooted_at(tmp.path());
  DeviceIdentity device{folders};
  FakeAppHandle app;
};

// Stores a break of the session, ended at `end` unless that is 0 (then still open).
inline void store_break(LoggerParts& parts, const std::string& id, const std::string& session, std::int64_t start,
                        std::int64_t end) {
  ActiveBreak row;
  row.id = id;
  row.session_id = session;
  row.break_type = "coffee";
  row.start_time = start;
  row.intended_duration_seconds = 600;
  ASSERT_TRUE(insert_break(parts.slot, row, "42", "7"));
  if (end != 0) {
    ASSERT_TRUE(db::update_break_end(parts.slot, id, end, end - start, false));
  }
}

inline User user_42() {
  User u;
  u.id = "42";
  u.userId = 42;
  u.organisationId = 7;
  return u;
}

// What a tracking start does before its logger run: claims the start number,
// raises the flag and begins a session.
inline std::uint32_t begin_tracking(LoggerParts& parts, ActivityLogger& logger) {
  const auto number = parts.state.tracking_session_counter.fetch_add(1);
  parts.state.is_tracking = true;
  parts.state.is_paused = false;
  EXPECT_TRUE(start_new_session(logger, std::nullopt));
  return number;
}

// True once the run has parked: it is the only sleeper and sleeps towards a
// deadline still ahead without having been woken (by a pause beginning or
// ending, the hooks going down), or it has ended.
inline bool run_parked(LoggerParts& parts, ActivityLogger& logger) {
  return (parts.clock.sleepers() == 1 && parts.clock.next_deadline()) || logger.live_runs() == 0;
}

// Waits until the run has reported its hooks ready (once more than the
// `ready_before` reports made before it started) and parked in its loop. Virtual time moves on by 10 ms
// whenever the run waits for its hooks: at once when they are up, otherwise every few real milliseconds, so hooks that
// take real time to install are not timed out too early.
inline bool wait_until_monitoring(LoggerParts& parts, ActivityLogger& logger, std::size_t ready_before) {
  const auto ready = [&] { return parts.count_events("tracking-hooks-ready") > ready_before; };
  auto last_advance = std::chrono::steady_clock::now();
  return eventually([&] {
    if (ready()) return run_parked(parts, logger);
    if (parts.clock.sleepers() != 1) return false;
    const auto real_now = std::chrono::steady_clock::now();
    if (logger.activity.hooks.hooks_active.load() || real_now - last_advance > 5ms) {
      parts.clock.advance(10ms);
      last_advance = real_now;
    }
    return false;
  });
}

// Moves virtual time on by `seconds` one-second steps. The run sleeps until
// its next duty is due: each step waits until it has parked first, so a step
// that reaches the duty lets the run do it before time moves on.
inline void tick(LoggerParts& parts, ActivityLogger& logger, int seconds = 1) {
  for (int i = 0; i < seconds; ++i) {
    ASSERT_TRUE(eventually([&] { return run_parked(parts, logger); })) << "the run did not park before step " << i;
    parts.clock.advance(1s);
  }
  ASSERT_TRUE(eventually([&] { return run_parked(parts, logger); })) << "the run did not park after the last step";
}

// A logger on fake desktop probes: a code editor in front, no idle time; in
// UTC unless a test names its zone.
class LoggerTest : public ::testing::Test {
protected:
  explicit LoggerTest(const date::time_zone* zone = date::locate_zone("UTC")) : parts(zone) {}
  void SetUp() override {
    ASSERT_TRUE(parts.open_store());
    windows.set_window(1, {"main.cpp - project", 100});
    windows.set_executable(100, "/usr/bin/code");
    windows.set_active(1);
  }
  std::uint32_t start_tracking() {
    const auto number = begin_tracking(parts, logger);
    const auto ready_before = parts.count_events("tracking-hooks-ready");
    logger.start_activity_thread(parts.app, number);
    EXPECT_TRUE(wait_until_monitoring(parts, logger, ready_before));
    return number;
  }
  void tick(int seconds = 1) { testing::tick(parts, logger, seconds); }

  LoggerParts parts;
  AppState& state = parts.state;
  FakeInputHooks input;
  FakeForegroundWindow windows;
  FakeIdleProbe idle;
  ActivityLogger logger{parts.state, {input, windows, idle}, parts.device, parts.env, parts.folders};
};

}  // namespace velkorin::testing
