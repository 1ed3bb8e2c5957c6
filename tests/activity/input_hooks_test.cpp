#include "core/activity/activity_state.hpp"
#include "core/platform/fake/fake_input_hooks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace velkorin {
namespace {

using Kind = InputEvent::Kind;
using namespace std::chrono_literals;

template <typename Predicate>
bool eventually(Predicate done) {
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

TEST(CountInputEvent, CountsPressesOfKeysLeftAndRightButtonsAndMoves) {
  const struct {
    InputEvent event;
    InputCounts expected;
  } cases[] = {
      {{Kind::KeyDown}, {0, 0, 1}},
      {{Kind::KeyUp}, {}},
      {{Kind::ButtonDown, InputEvent::kLeft}, {1, 0, 0}},
      {{Kind::ButtonDown, InputEvent::kRight}, {1, 0, 0}},
      {{Kind::ButtonDown, InputEvent::kMiddle}, {}},
      {{Kind::ButtonDown, InputEvent::kWheelUp}, {}},
      {{Kind::ButtonDown, InputEvent::kWheelDown}, {}},
      {{Kind::ButtonDown, 8}, {}},
      {{Kind::ButtonUp, InputEvent::kLeft}, {}},
      {{Kind::Motion}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    ActivityCounters counters;
    count_input_event(counters, c.event);
    EXPECT_EQ(counters.peek(), c.expected) << static_cast<int>(c.event.kind) << " " << c.event.button;
  }
}

TEST(ActivityCounters, TakeZeroesAndNothingIsLostUnderConcurrentCounting) {
  ActivityCounters counters;
  constexpr int kPerThread = 100000;
  std::uint64_t taken = 0;
  {
    std::jthread a([&] {
      for (int i = 0; i < kPerThread; ++i) counters.add_move();
    });
    std::jthread b([&] {
      for (int i = 0; i < kPerThread; ++i) counters.add_move();
    });
    for (int i = 0; i < 1000; ++i) taken += counters.take().mouse_moves;
  }
  taken += counters.take().mouse_moves;
  EXPECT_EQ(taken, 2u * kPerThread);
  EXPECT_EQ(counters.peek(), InputCounts{});
}

class InputHooksTest : public ::testing::Test {
protected:
  FakeInputHooks backend;
  ActivityState state{backend};
  InputHookState& hooks = state.hooks;

  void start_and_wait(std::shared_ptr<ActivityCounters> counters) {
    ASSERT_TRUE(hooks.start_input_hooks(std::move(counters)));
    ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load() && backend.running(); }));
  }
  void stop_and_wait() {
    hooks.stop_input_hooks();
    ASSERT_TRUE(eventually([&] { return !hooks.hooks_active.load(); }));
  }
};

TEST_F(InputHooksTest, InstallsCountsIntoTheRunsCountersAndRemovesOnStop) {
  auto counters = std::make_shared<ActivityCounters>();
  ::testing::internal::CaptureStdout();
  start_and_wait(counters);
  const InputEvent events[] = {{Kind::KeyDown},       {Kind::KeyUp},  {Kind::ButtonDown, 1},
                               {Kind::ButtonDown, 3}, {Kind::Motion}, {Kind::Motion}};
  ASSERT_TRUE(backend.emit(events));
  EXPECT_EQ(counters->peek(), (InputCounts{2, 2, 1}));
  stop_and_wait();
  EXPECT_FALSE(backend.installed());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "✅ Input hooks installed successfully\n✅ Input hooks removed\n");
}

TEST_F(InputHooksTest, SecondStartReportsAndSendsCountsToTheNewestRun) {
  auto first = std::make_shared<ActivityCounters>();
  auto second = std::make_shared<ActivityCounters>();
  start_and_wait(first);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(hooks.start_input_hooks(second));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "⚠️ Hooks already installed\n");
  ASSERT_TRUE(backend.emit({Kind::KeyDown}));
  EXPECT_EQ(backend.install_count(), 1);
  EXPECT_EQ(first->peek(), InputCounts{});
  EXPECT_EQ(second->peek(), (InputCounts{0, 0, 1}));

  // The superseded run's stop leaves its successor's hooks alone.
  hooks.stop_input_hooks(first.get());
  ASSERT_TRUE(backend.emit({Kind::KeyDown}));
  EXPECT_EQ(second->peek().keystrokes, 2u);
  hooks.stop_input_hooks(second.get());
  EXPECT_TRUE(eventually([&] { return !hooks.hooks_active.load(); }));
}

TEST_F(InputHooksTest, ANewRunAfterAStopGetsFreshHooks) {
  auto first = std::make_shared<ActivityCounters>();
  start_and_wait(first);
  stop_and_wait();
  auto second = std::make_shared<ActivityCounters>();
  start_and_wait(second);
  ASSERT_TRUE(backend.emit({Kind::Motion}));
  EXPECT_EQ(backend.install_count(), 2);
  EXPECT_EQ(first->peek(), InputCounts{});
  EXPECT_EQ(second->peek(), (InputCounts{0, 1, 0}));
}

TEST_F(InputHooksTest, AStartRightAfterAStopGetsHooksThatCount) {
  auto previous = std::make_shared<ActivityCounters>();
  start_and_wait(previous);
  for (int round = 1; round <= 50; ++round) {
    hooks.stop_input_hooks(previous.get());
    auto next = std::make_shared<ActivityCounters>();
    ASSERT_TRUE(hooks.start_input_hooks(next));
    ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load() && backend.running(); })) << round;
    ASSERT_TRUE(backend.emit({Kind::KeyDown})) << round;
    ASSERT_EQ(next->peek().keystrokes, 1u) << round;
    previous = next;
  }
  EXPECT_EQ(backend.install_count(), 51);
}

TEST(InputHooks, RefusedInstallLeavesNothingActive) {
  FakeInputHooks backend;
  backend.fail_install("XInput2 is not available");
  ::testing::internal::CaptureStderr();
  {
    InputHookState hooks(backend);
    ASSERT_TRUE(hooks.start_input_hooks(std::make_shared<ActivityCounters>()));
  }  // joins the hook thread
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "XInput2 is not available\n❌ Failed to install hooks\n");
  EXPECT_FALSE(backend.installed());
}

TEST_F(InputHooksTest, AFailedInstallCanBeRetried) {
  backend.fail_install("refused");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(hooks.start_input_hooks(std::make_shared<ActivityCounters>()));
  ASSERT_TRUE(eventually([&] { return backend.install_attempts() == 1; }));
  backend.fail_install(std::nullopt);
  ::testing::internal::CaptureStdout();
  // A start while the failed thread is still winding down only reports; once it
  // has ended, a start installs afresh.
  EXPECT_TRUE(eventually([&] {
    hooks.start_input_hooks(std::make_shared<ActivityCounters>());
    return hooks.hooks_active.load();
  }));
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(backend.install_count(), 1);
}

TEST_F(InputHooksTest, StopWithoutHooksDoesNothingAndStopWhileStartingIsNotLost) {
  hooks.stop_input_hooks();
  EXPECT_FALSE(hooks.hooks_active.load());

  ASSERT_TRUE(hooks.start_input_hooks(std::make_shared<ActivityCounters>()));
  hooks.stop_input_hooks();  // within the thread's start-up pause
  EXPECT_TRUE(
      eventually([&] { return backend.install_count() == 1 && !backend.installed() && !hooks.hooks_active.load(); }));
}

}  // namespace
}  // namespace velkorin
