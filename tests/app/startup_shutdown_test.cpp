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

}  // namespace
}  // namespace velkorin
