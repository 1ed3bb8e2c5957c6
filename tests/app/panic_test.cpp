#include "core/app/panic.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/files.hpp"
#include "core/state/app_state.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

namespace velkorin {
namespace {

// Each case runs in a child process (death test) that installs the hook itself.
TEST(PanicPath, AnUncaughtExceptionOnAnyThreadCleansUpAndExitsOne) {
  testing::TempDir tmp;
  const auto lock = tmp / "velkorin_app_instance.lock";
  ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
  bool logger_ended = false;
  EXPECT_EXIT(
      {
        FakeClock clock;
        db::PoolSlot db;
        AppState state(clock, date::locate_zone("UTC"), db);
        state.is_tracking = true;
        install_panic_hook(
            {.state = &state,
             .end_logger_session = [&] { logger_ended = !state.is_tracking && state.shutdown_requested; },
             .save_daily_totals =
                 [&] {
                   if (logger_ended) std::fprintf(stderr, "totals saved after the logger\n");
                 }});
        set_panic_lock_file(lock);
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      ::testing::ExitedWithCode(1),
      "❌ Application panicked: std::runtime_error: boom\n💥 Panic message: boom\ntotals saved after the logger");
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(PanicPath, FatalSignalsOnlyDropTheLockFile) {
  testing::TempDir tmp;
  const auto lock = tmp / "x.lock";
  ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
  EXPECT_EXIT(
      {
        install_panic_hook({});
        set_panic_lock_file(lock);
        ::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(PanicPath, AnExplicitPanicNamesItsPlace) {
  EXPECT_EXIT(
      {
        install_panic_hook({});
        panic("unable to create thread with 8MiB stack");
      },
      ::testing::ExitedWithCode(1), "📍 Panic occurred in file '.*panic_test.cpp' at line [0-9]+");
}

}  // namespace
}  // namespace velkorin
