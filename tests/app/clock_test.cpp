#include "core/platform/fake/fake_clock.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velkorin
