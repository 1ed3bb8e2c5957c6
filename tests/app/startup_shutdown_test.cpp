#include "core/app/shutdown.hpp"
#include "core/app/startup.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/files.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/state/app_state.hpp"
#include "support/eventually.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <latch>
#include <memory>
#include <thread>

namespace velkorin {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::TempDir;

// The threads this process has now (the start-up runs some steps on detached threads of their own).
std::ptrdiff_t running_threads() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
}

std::vector<std::string> names(const FakeAppHandle& app) {
  std::vector<std::string> out;
  for (const auto& e : app.events()) out.push_back(e.name + " " + e.payload_json);
  return out;
}

TEST(DeferredStartup, EventsArriveInOrderAndPhasesStartTheirSteps) {
  FakeAppHandle app;
  FakeClock clock({}, /*auto_advance=*/true);
  FakeEnv env{{"ENABLE_NATIVE_MESSAGING", "1"}};
  std::latch started(3);
  std::atomic<int> native = 0;
  StartupSteps steps;
  steps.init_db = [] { return std::expected<void, std::string>{}; };
  steps.delete_malformed_intervals = [] { return std::expected<std::uint64_t, std::string>(2); };
  steps.phase1 = {[&](AppHandle&) { started.count_down(); }};
  steps.phase2 = {[&](AppHandle&) { started.count_down(); }};
  steps.setup_native_messaging = [&] { ++native; };
  steps.phase3 = {[&](AppHandle&) { started.count_down(); }};
  steps.start_auto_sync = [](AppHandle&) { return std::string("Auto-sync already running"); };

  ::testing::internal::CaptureStdout();
  run_deferred_startup(app, steps, clock, env);
  const auto out = ::testing::internal::GetCapturedStdout();
  started.wait();
  EXPECT_EQ(names(app), (std::vector<std::string>{
                            "db-ready true", "app-init-phase \"phase1-complete\"", "app-init-phase \"phase2-complete\"",
                            "app-init-phase \"phase3-complete\"", "app-initialized true", "auto_sync_started true"}));
  EXPECT_NE(out.find("🧹 Deleted 2 malformed intervals with empty session_id\n"), std::string::npos);
  EXPECT_NE(out.find("✅ Auto-sync started: Auto-sync already running\n"), std::string::npos);
  // 100 + 100 + 400 + 500 + 500 ms of pauses, then 3 s before the auto-sync.
  EXPECT_EQ(clock.steady_now().time_since_epoch(), 4600ms);
  for (int i = 0; i < 100 && native == 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(native, 1);
}

TEST(DeferredStartup, TheAutoSyncStartsOnlyOnceTheSyncServiceIsUp) {
  FakeAppHandle app;
  FakeClock clock({}, /*auto_advance=*/true);  // the pauses take no time: only the order holds them apart
  FakeEnv env;
  std::atomic<bool> service_up = false;
  bool up_at_auto_sync = false;
  StartupSteps steps;
  steps.init_db = [] { return std::expected<void, std::string>{}; };
  steps.phase3 = {[&](AppHandle&) {
    std::this_thread::sleep_for(50ms);  // a sync service slow to come up
    service_up = true;
  }};
  steps.start_auto_sync = [&](AppHandle&) {
    up_at_auto_sync = service_up;
    return std::string("Background auto-sync started");
  };
  ::testing::internal::CaptureStdout();
  run_deferred_startup(app, steps, clock, env);
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(up_at_auto_sync);
}

TEST(DeferredStartup, AStoreFailureIsReportedAndTheRestStillRuns) {
  FakeClock clock({}, true);
  for (std::string flag : {"true", "0", " 1", ""}) {
    FakeAppHandle app;
    FakeEnv env{{"ENABLE_NATIVE_MESSAGING", flag}};
    std::atomic<int> native = 0;
    const auto threads_before = running_threads();
    StartupSteps steps;
    steps.init_db = [] { return std::expected<void, std::string>(std::unexpected("SQLite error: disk I/O error")); };
    steps.delete_malformed_intervals = [] {
      return std::expected<std::uint64_t, std::string>(std::unexpected("Config error: not open"));
    };
    steps.setup_native_messaging = [&] { ++native; };
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    run_deferred_startup(app, steps, clock, env);
    ::testing::internal::GetCapturedStdout();
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(app).front(), "db-init-error \"SQLite error: disk I/O error\"");
    EXPECT_EQ(names(app).back(), "app-initialized true");
    EXPECT_NE(err.find("❌ CRITICAL: Failed to initialise database: SQLite error: disk I/O error\n"
                       "   Signing in and tracking are refused in this run: nothing could be kept.\n"),
              std::string::npos);
    EXPECT_NE(err.find("⚠️ Failed to clean malformed intervals: Config error: not open\n"), std::string::npos);
    // Every thread the start-up began has ended, so a set-up it started would have run.
    ASSERT_TRUE(eventually([&] { return running_threads() <= threads_before; }));
    EXPECT_EQ(native, 0) << "'" << flag << "'";
  }
}

TEST(GracefulShutdown, OutcomesAlwaysEndWithExitZero) {
  struct Case {
    GracefulShutdown sequence;
    std::string line;
    bool on_stderr;
  };
  // Shared with the sequence that never ends: its detached thread outlives this test.
  auto release = std::make_shared<std::atomic<bool>>(false);
  const Case cases[] = {
      {[](AppHandle&) { return std::expected<void, std::string>{}; }, "✅ Graceful shutdown completed\n", false},
      {[](AppHandle&) { return std::expected<void, std::string>(std::unexpected("abc")); }, "❌ Shutdown error: abc\n",
       true},
      {[release](AppHandle&) {
         while (!*release) std::this_thread::sleep_for(1ms);
         return std::expected<void, std::string>{};
       },
       "⏰ Shutdown timeout - forcing exit\n", true},
  };
  for (const auto& c : cases) {
    FakeAppHandle app;
    FakeClock clock;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    std::jthread waiter([&] { shutdown_with_timeout(app, c.sequence, clock); });
    // Only a sequence that never ends lets the limit pass (in virtual time).
    if (&c == &cases[2]) {
      while (clock.sleepers() == 0) std::this_thread::yield();
      clock.advance(9999ms);
      EXPECT_EQ(clock.next_deadline(), Clock::SteadyTime{} + 10s) << "still asleep, so it cannot have given up";
      EXPECT_FALSE(app.exit_code());
      clock.advance(1ms);
    }
    waiter.join();
    const auto out = ::testing::internal::GetCapturedStdout();
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.on_stderr ? err : out, c.line);
    EXPECT_EQ(app.exit_code(), 0);
    EXPECT_EQ(clock.steady_now().time_since_epoch(), &c == &cases[2] ? 10s : 0s);
  }
  *release = true;
}

TEST(GracefulShutdown, StartsOnce) {
  ShutdownStarter starter;
  int started = 0;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(starter.request([&] { ++started; }));
  EXPECT_FALSE(starter.request([&] { ++started; }));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "⚠️ Shutdown already in progress\n");
  EXPECT_EQ(started, 1);
}

TEST(ExitCleanup, RunsItsStepsInOrderOnceAndRemovesTheLockFile) {
  TempDir tmp;
  FakeClock clock({}, true);
  db::PoolSlot db;
  AppState state(clock, date::locate_zone("UTC"), db);
  state.IS_TRACKING = true;
  state.RECORDING_ACTIVE = true;
  state.RECORDING_RUNNING = true;
  std::vector<std::string> order;
  std::atomic<bool> joined = false;
  state.TRACKING_THREADS.with([&](auto& threads) {
    threads.emplace_back([&] {
      std::this_thread::sleep_for(20ms);
      joined = true;
    });
  });
  ExitSteps steps;
  steps.stop_recording = [&] { order.push_back(state.RECORDING_RUNNING ? "recording(running)" : "recording"); };
  steps.end_logger_session = [&] { order.push_back("logger"); };
  steps.save_daily_totals = [&] { order.push_back("totals"); };
  ASSERT_TRUE(write_file_atomic(tmp / "x.lock", "1", 0600));
  ExitCleanup cleanup(state, steps, tmp / "x.lock", clock);

  ::testing::internal::CaptureStdout();
  cleanup.cleanup_on_exit();
  cleanup.cleanup_on_exit();
  const auto out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(order, (std::vector<std::string>{"recording", "logger", "totals"}));
  EXPECT_TRUE(joined);
  EXPECT_TRUE(state.SHUTDOWN_REQUESTED);
  EXPECT_FALSE(state.IS_TRACKING || state.RECORDING_ACTIVE);
  EXPECT_FALSE(std::filesystem::exists(tmp / "x.lock"));
  EXPECT_EQ(out,
            "🧹 Performing cleanup on exit...\n🎥 Stopping screen recording...\n📊 Ending logger session...\n"
            "💾 Saving time tracking data...\n🧵 Waiting for threads to finish...\n✅ Lock file removed: " +
                (tmp / "x.lock").string() + "\n✅ Cleanup completed\n");
}

TEST(ExitCleanup, NeverWaitsForAHeldThreadList) {
  TempDir tmp;
  FakeClock clock({}, true);
  db::PoolSlot db;
  AppState state(clock, date::locate_zone("UTC"), db);
  ExitCleanup cleanup(state, {}, tmp / "missing.lock", clock);
  std::lock_guard held(state.TRACKING_THREADS.mutex());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  cleanup.cleanup_on_exit();
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("⚠️ Failed to remove lock file: "), std::string::npos);
}

}  // namespace
}  // namespace velkorin
