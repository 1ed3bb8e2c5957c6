#include "core/platform/fake/fake_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace velkorin {
namespace {

using namespace std::chrono_literals;

TEST(FakeClock, SleeperWakesOnlyWhenVirtualTimeReachesItsDeadline) {
  FakeClock clock;
  const auto start = clock.now();
  std::atomic<bool> woke = false;
  std::jthread sleeper([&] { woke = clock.sleep_for(60s); });
  while (clock.sleepers() == 0) std::this_thread::yield();
  clock.advance(59s);
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(woke);
  clock.advance(1s);
  sleeper.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(clock.now() - start, 60s);
}

TEST(FakeClock, StopRequestEndsASleepAndReportsIt) {
  FakeClock clock;
  bool result = true;
  std::jthread sleeper([&](std::stop_token stop) { result = clock.sleep_for(1h, stop); });
  while (clock.sleepers() == 0) std::this_thread::yield();
  sleeper.request_stop();
  sleeper.join();
  EXPECT_FALSE(result);
}

TEST(FakeClock, AutoAdvanceMovesTimeBySleeps) {
  FakeClock clock({}, true);
  clock.sleep_for(5s);
  clock.sleep_for(7s);
  EXPECT_EQ(clock.steady_now().time_since_epoch(), 12s);
}

// A clock change moves the wall clock alone; a suspend moves the wall and boot
// clocks but not the monotonic one, and wakes no sleeper.
TEST(FakeClock, WallChangesAndSuspendsMoveOnlyTheirClocks) {
  FakeClock clock;
  const auto wall = clock.now();
  const auto steady = clock.steady_now();
  const auto boot = clock.boot_now();
  struct Step {
    const char* what;
    std::function<void()> step;
    std::chrono::seconds wall, steady, boot;
  } steps[] = {
      {"advance", [&] { clock.advance(10s); }, 10s, 10s, 10s},
      {"set forward", [&] { clock.set_now(wall + 2h + 10s); }, 2h + 10s, 10s, 10s},
      {"set back", [&] { clock.set_now(wall - 1h); }, -1h, 10s, 10s},
      {"suspend", [&] { clock.suspend(30min); }, -30min, 10s, 30min + 10s},
  };
  std::atomic<bool> woke = false;
  std::jthread sleeper([&] { woke = clock.sleep_for(20s); });
  while (clock.sleepers() == 0) std::this_thread::yield();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(clock.now() - wall, s.wall);
    EXPECT_EQ(clock.steady_now() - steady, s.steady);
    EXPECT_EQ(clock.boot_now() - boot, s.boot);
  }
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(woke) << "only monotonic time wakes a sleeper";
  clock.advance(10s);
  sleeper.join();
  EXPECT_TRUE(woke);
}

// The real boot-time clock counts everything the monotonic clock does, and suspends besides.
TEST(SystemClock, BootTimeRunsAtLeastAsFarAsMonotonicTime) {
  const auto steady = system_clock().steady_now().time_since_epoch();
  const auto boot = system_clock().boot_now().time_since_epoch();
  EXPECT_GE(boot, steady);
}

}  // namespace
}  // namespace velkorin
