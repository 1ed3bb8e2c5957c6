#include "core/app/exit_sequence.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/files.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/state/app_state.hpp"
#include "support/lasting.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace velkorin {
namespace {

using namespace std::chrono_literals;

// Every step a piece registers, in the list's order.
constexpr ExitStep kRegistered[] = {ExitStep::stop_auto_sync, ExitStep::stop_tracking,     ExitStep::stop_recording,
                                    ExitStep::final_sync,     ExitStep::save_daily_totals, ExitStep::end_logger_session,
                                    ExitStep::flush_uploads,  ExitStep::remove_port_file,  ExitStep::checkpoint_store};

// A run's pieces as fakes: every registered step runs a no-op, and the step
// that runs last for the way under test prints the sequence's record, which
// the parent reads from the ended child (the lock file, removed after it, is
// checked by the parent).
struct FakeRun {
  FakeClock clock;  // the limit passes only when a case advances it
  db::PoolSlot db;
  AppState state{clock, date::locate_zone("UTC"), db};
  ExitSequence exit{state, clock};

  FakeRun(const std::filesystem::path& lock, ExitStep reports) {
    state.is_tracking = true;
    for (const auto step : kRegistered) exit.set_step(step, [] {});
    exit.set_step(reports, [this] { std::fprintf(stderr, "record: %s\n", record().c_str()); });
    exit.set_lock_file(lock);
  }
  std::string record() const { return fmt::format("{}", fmt::join(exit.steps_taken(), ", ")); }
};

void wait_for_exit(const FakeAppHandle& app) {
  while (!app.exit_code()) std::this_thread::yield();
}

constexpr const char* kWholeList =
    "stop auto-sync, stop tracking, stop recording, final sync, end loops, save daily totals, end logger session, "
    "join threads, flush uploads, remove port file, checkpoint store";
constexpr const char* kQuitList =
    "stop auto-sync, stop recording, end loops, save daily totals, end logger session, join threads, flush uploads, "
    "remove port file, checkpoint store";

TEST(ExitSequence, EveryWayOutWalksTheOneListSkippingOnlyWhatItCannotDo) {
  struct Case {
    const char* way;
    std::function<void(FakeRun&, FakeAppHandle&)> take;
    int code;
    const char* record;
    ExitStep reports = ExitStep::checkpoint_store;  // the last step this way runs
  };
  const auto closed = [](FakeRun& run, FakeAppHandle& app) {
    run.exit.request_close(app);
    wait_for_exit(app);
  };
  const Case cases[] = {
      {"a close request, then the main loop's end",
       [&](FakeRun& run, FakeAppHandle& app) {
         closed(run, app);
         run.exit.finish(*app.exit_code());
       },
       0, kWholeList},
      {"a close request and a termination signal",
       [&](FakeRun& run, FakeAppHandle& app) {
         closed(run, app);
         run.exit.request_close(app);
         run.exit.finish(*app.exit_code());
       },
       0, kWholeList},
      {"the display lost", [](FakeRun& run, FakeAppHandle&) { run.exit.display_lost(); }, 0, kWholeList},
      // Each connection to the dead display finds it lost: the first to say so ends the process.
      {"the display lost on two threads at once",
       [](FakeRun& run, FakeAppHandle&) {
         std::thread([&run] { run.exit.display_lost(); }).detach();
         run.exit.display_lost();
       },
       0, kWholeList},
      {"the display lost during a close",
       [](FakeRun& run, FakeAppHandle& app) {
         run.exit.request_close(app);
         run.exit.display_lost();
       },
       0, kWholeList},
      {"the tray's Quit after signing out, then the main loop's end",
       [](FakeRun& run, FakeAppHandle&) {
         run.exit.quit();
         run.exit.finish(0);
       },
       0, kQuitList},
      // The close finds the day already ended: only what Quit skipped is left to it.
      {"a destroyed window, then a close request and the main loop's end",
       [&](FakeRun& run, FakeAppHandle& app) {
         run.exit.quit();
         closed(run, app);
         run.exit.finish(0);
       },
       0,
       "stop auto-sync, stop recording, end loops, save daily totals, end logger session, join threads, "
       "flush uploads, remove port file, checkpoint store, remove lock file, stop tracking, final sync",
       ExitStep::final_sync},
      {"a display that cannot be opened", [](FakeRun& run, FakeAppHandle&) { run.exit.finish(1); }, 1, kQuitList},
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    const auto lock = tmp / "velkorin_app_instance.lock";
    ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
    EXPECT_EXIT(
        {
          FakeRun run(lock, c.reports);
          FakeAppHandle app;
          c.take(run, app);
        },
        ::testing::ExitedWithCode(c.code), fmt::format("record: {}\n", c.record))
        << c.way;
    EXPECT_FALSE(std::filesystem::exists(lock)) << c.way;
  }
}

// A final sync that never answers holds up neither the day's end nor the
// process: at the limit the main loop's end takes the steps the close did not reach.
TEST(ExitSequence, AtTheLimitTheRestOfTheListStillRuns) {
  testing::TempDir tmp;
  const auto lock = tmp / "velkorin_app_instance.lock";
  ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
  EXPECT_EXIT(
      {
        FakeRun run(lock, ExitStep::checkpoint_store);
        std::atomic<bool> syncing = false;
        run.exit.set_step(ExitStep::final_sync, [&] {
          syncing = true;
          for (;;) std::this_thread::sleep_for(1h);
        });
        FakeAppHandle app;
        run.exit.request_close(app);
        while (!syncing || run.clock.sleepers() == 0) std::this_thread::yield();
        run.clock.advance(10s);
        wait_for_exit(app);
        run.exit.finish(*app.exit_code());
      },
      ::testing::ExitedWithCode(0),
      "⏰ Shutdown timeout - forcing exit\n(.|\n)*record: stop auto-sync, stop tracking, stop recording, final sync, "
      "end loops, save daily totals, end logger session, join threads, flush uploads, remove port file, "
      "checkpoint store\n");
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(ExitSequence, AFaultTakesOnlyTheDaysEndAndTheFilesFromTheSameList) {
  struct Case {
    const char* way;
    bool saved_on_the_way_out;
    const char* record;
  };
  const Case cases[] = {
      {"a fault while running", false,
       "stop auto-sync, end loops, save daily totals, end logger session, remove port file"},
      // The day's save already ran on the way out when the fault came: it does not run again.
      {"a fault during a close", true,
       "stop auto-sync, stop tracking, stop recording, final sync, end loops, save daily totals, end logger session, "
       "remove port file"},
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    const auto lock = tmp / "velkorin_app_instance.lock";
    ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
    EXPECT_EXIT(
        {
          FakeRun run(lock, ExitStep::remove_port_file);
          run.exit.install_panic_hook();
          if (c.saved_on_the_way_out) {
            FakeAppHandle app;
            run.exit.request_close(app);
            wait_for_exit(app);
          }
          std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        ::testing::ExitedWithCode(1), fmt::format("💥 Panic message: boom\n(.|\n)*record: {}\n", c.record))
        << c.way;
    EXPECT_FALSE(std::filesystem::exists(lock)) << c.way;
  }
}

// What a close says at its end, its limit holding however long its part runs.
TEST(ExitSequence, ACloseEndsWithExitZeroWhateverItsPartDid) {
  struct Case {
    const char* outcome;
    std::function<void()> step;
    std::string line;
    bool on_stderr;
  };
  const Case cases[] = {
      {"completed", [] {}, "✅ Graceful shutdown completed\n", false},
      {"failed", [] { throw std::runtime_error("abc"); }, "❌ Shutdown error: abc\n", true},
      // Its thread stays blocked to the process's end, with what it touches (lasting, below).
      {"still running",
       [] {
         for (;;) std::this_thread::sleep_for(1h);
       },
       "⏰ Shutdown timeout - forcing exit\n", true},
  };
  // The close's threads outlive a case whose part never ends.
  struct Run {
    FakeAppHandle app;
    FakeClock clock;
    db::PoolSlot db;
    AppState state{clock, date::locate_zone("UTC"), db};
    ExitSequence exit{state, clock};
  };
  for (const auto& c : cases) {
    auto& run = testing::lasting<Run>();
    auto& app = run.app;
    auto& clock = run.clock;
    auto& exit = run.exit;
    exit.set_step(ExitStep::final_sync, c.step);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    exit.request_close(app);
    // Only a part that never ends lets the limit pass (in virtual time).
    if (&c == &cases[2]) {
      while (clock.sleepers() == 0) std::this_thread::yield();
      clock.advance(9999ms);
      EXPECT_EQ(clock.next_deadline(), Clock::SteadyTime{} + 10s) << "still asleep, so it cannot have given up";
      EXPECT_FALSE(app.exit_code());
      clock.advance(1ms);
    }
    wait_for_exit(app);
    const auto out = ::testing::internal::GetCapturedStdout();
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE((c.on_stderr ? err : out).find(c.line), std::string::npos) << c.outcome << ": " << out << err;
    EXPECT_EQ(app.exit_code(), 0) << c.outcome;
    EXPECT_EQ(clock.steady_now().time_since_epoch(), &c == &cases[2] ? 10s : 0s) << c.outcome;
  }
}

TEST(ExitSequence, QuitSaysEachStepOnceAndNeverWaitsForAHeldThreadList) {
  testing::TempDir tmp;
  FakeClock clock({}, true);
  db::PoolSlot db;
  AppState state(clock, date::locate_zone("UTC"), db);
  state.is_tracking = true;
  ExitSequence exit(state, clock);
  int saved = 0, ended = 0;
  exit.set_step(ExitStep::save_daily_totals, [&] { ++saved; });
  exit.set_step(ExitStep::end_logger_session, [&] { ended += saved; });  // the day is saved before the session ends
  ASSERT_TRUE(write_file_atomic(tmp / "x.lock", "1", 0600));
  exit.set_lock_file(tmp / "x.lock");
  std::unique_lock held(state.tracking_threads.mutex());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  exit.quit();
  exit.quit();
  const auto out = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  held.unlock();
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(state.shutdown_requested);
  EXPECT_FALSE(state.is_tracking);
  EXPECT_FALSE(std::filesystem::exists(tmp / "x.lock"));
  EXPECT_EQ(out,
            "🧹 Performing cleanup on exit...\n💾 Saving time tracking data...\n📊 Ending logger session...\n"
            "🧵 Waiting for threads to finish...\n✅ Lock file removed: " +
                (tmp / "x.lock").string() + "\n✅ Cleanup completed\n");
}

TEST(ExitSequence, AWayOutBeforeAPieceExistsSkipsItsStep) {
  FakeClock clock({}, true);
  db::PoolSlot db;
  AppState state(clock, date::locate_zone("UTC"), db);
  ExitSequence exit(state, clock);
  int ended = 0;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  exit.quit();  // no logger yet, no lock yet
  exit.set_step(ExitStep::end_logger_session, [&] { ++ended; });
  exit.quit();
  exit.quit();
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(exit.steps_taken(), (std::vector<std::string>{"end loops", "join threads", "end logger session"}));
}

}  // namespace
}  // namespace velkorin
