#include "core/app/exit_sequence.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/files.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/state/app_state.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace velkorin {
namespace {

using namespace std::chrono_literals;

// A run's pieces as fakes: each day-ending step counts its real runs, and the
// last writes print the counts and the sequence's record, which the parent
// reads from the ended child.
struct FakeRun {
  FakeClock clock;  // the shutdown limit never passes: each graceful part ends well within it
  db::PoolSlot db;
  AppState state{clock, date::locate_zone("UTC"), db};
  ExitSequence exit{state, clock};
  std::atomic<int> saved_on_close = 0, saved_on_cleanup = 0, ended = 0, stopped = 0;

  explicit FakeRun(const std::filesystem::path& lock) {
    state.is_tracking = true;
    state.recording_active = true;
    exit.set_save_daily_totals(
        [this]() -> std::expected<void, std::string> {
          ++saved_on_close;
          return {};
        },
        [this] { ++saved_on_cleanup; });
    exit.set_end_logger_session([this] { ++ended; });
    exit.set_stop_recording([this] { ++stopped; });
    // Like the real graceful part: the loops end, then the day ends through the sequence's own steps.
    exit.set_graceful([](const auto& save_daily_totals, const auto& end_logger_session) {
      (void)save_daily_totals();
      end_logger_session();
      return std::expected<void, std::string>{};
    });
    exit.set_last_writes([this] { std::fprintf(stderr, "%s\n", report().c_str()); });
    exit.set_lock_file(lock);
  }

  std::string report() const {
    return fmt::format("saved {} on close {} on clean-up, ended {}, recording {}: {}", saved_on_close.load(),
                       saved_on_cleanup.load(), ended.load(), stopped.load(), fmt::join(exit.steps_taken(), ", "));
  }
};

TEST(ExitSequence, EveryWayOutEndsTheDayOnceAndDropsTheLock) {
  struct Case {
    const char* way;
    std::function<void(FakeRun&, FakeAppHandle&)> take;
    int code;
    const char* saves;  // which of the day's saves ran: the close's, or the clean-up's
    const char* record;
  };
  const auto closed = [](FakeRun& run, FakeAppHandle& app) {
    run.exit.request_close(app);
    while (!app.exit_code()) std::this_thread::yield();
  };
  const Case cases[] = {
      {"a close request, then the main loop's end",
       [&](FakeRun& run, FakeAppHandle& app) {
         closed(run, app);
         run.exit.finish(*app.exit_code());
       },
       0, "1 on close 0",
       "graceful shutdown, save daily totals, end logger session, exit clean-up, stop recording, last writes"},
      {"a close request and a termination signal",
       [&](FakeRun& run, FakeAppHandle& app) {
         closed(run, app);
         run.exit.request_close(app);
         run.exit.finish(*app.exit_code());
       },
       0, "1 on close 0",
       "graceful shutdown, save daily totals, end logger session, exit clean-up, stop recording, last writes"},
      {"the tray's Quit after signing out, then the main loop's end",
       [](FakeRun& run, FakeAppHandle&) {
         run.exit.cleanup_on_exit();
         run.exit.finish(0);
       },
       0, "0 on close 1", "exit clean-up, stop recording, end logger session, save daily totals, last writes"},
      {"a destroyed window, then a close request and the main loop's end",
       [&](FakeRun& run, FakeAppHandle& app) {
         run.exit.cleanup_on_exit();
         closed(run, app);
         run.exit.finish(0);
       },
       0, "0 on close 1",
       "exit clean-up, stop recording, end logger session, save daily totals, graceful shutdown, last writes"},
      {"a display that cannot be opened", [](FakeRun& run, FakeAppHandle&) { run.exit.finish(1); }, 1, "0 on close 1",
       "exit clean-up, stop recording, end logger session, save daily totals, last writes"},
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    const auto lock = tmp / "velkorin_app_instance.lock";
    ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
    const auto expected = fmt::format("saved {} on clean-up, ended 1, recording 1: {}\n", c.saves, c.record);
    EXPECT_EXIT(
        {
          FakeRun run(lock);
          FakeAppHandle app;
          c.take(run, app);
        },
        ::testing::ExitedWithCode(c.code), expected)
        << c.way;
    EXPECT_FALSE(std::filesystem::exists(lock)) << c.way;
  }
}

TEST(ExitSequence, AFaultEndsTheDayOnceThroughTheSameSteps) {
  struct Case {
    const char* way;
    bool saved_on_the_way_out;
    const char* expected;
  };
  const Case cases[] = {
      // The day's save already ran on the way out when the fault came: it does not run again.
      {"a fault during a close", true,
       "saved 1 on close 0 on clean-up, ended 1, recording 0: save daily totals, end logger session\n"},
      {"a fault while running", false,
       "saved 0 on close 1 on clean-up, ended 1, recording 0: end logger session, save daily totals\n"},
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    const auto lock = tmp / "velkorin_app_instance.lock";
    ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
    EXPECT_EXIT(
        {
          FakeRun run(lock);
          run.exit.install_panic_hook();
          if (c.saved_on_the_way_out) (void)run.exit.save_daily_totals();
          // The fault's steps report as they run; the last report tells all.
          run.exit.set_end_logger_session([&run] {
            ++run.ended;
            std::fprintf(stderr, "%s\n", run.report().c_str());
          });
          run.exit.set_save_daily_totals(
              [&run]() -> std::expected<void, std::string> {
                ++run.saved_on_close;
                return {};
              },
              [&run] {
                ++run.saved_on_cleanup;
                std::fprintf(stderr, "%s\n", run.report().c_str());
              });
          std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        ::testing::ExitedWithCode(1), c.expected)
        << c.way;
    EXPECT_FALSE(std::filesystem::exists(lock)) << c.way;
  }
}

TEST(ExitSequence, AWayOutBeforeAPieceExistsSkipsItsStep) {
  FakeClock clock({}, true);
  db::PoolSlot db;
  AppState state(clock, date::locate_zone("UTC"), db);
  ExitSequence exit(state, clock);
  int ended = 0;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  exit.end_logger_session();  // no logger yet
  exit.set_end_logger_session([&] { ++ended; });
  exit.end_logger_session();
  exit.end_logger_session();
  EXPECT_TRUE(exit.save_daily_totals());  // nothing registered: nothing to fail
  exit.cleanup_on_exit();
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(exit.steps_taken(), (std::vector<std::string>{"end logger session", "exit clean-up"}));
  EXPECT_TRUE(state.shutdown_requested);
}

}  // namespace
}  // namespace velkorin
