#include "support/x11_test_support.hpp"

#include "core/activity/input_hook_state.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"

namespace velkorin {
namespace {

using namespace x11_test;
using namespace std::chrono_literals;

class X11InputHooksTest : public ::testing::Test {
protected:
  void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

  // Waits until the counts reach `expected`, then a little longer, so that a
  // late extra event would show too.
  static void expect_counts(const ActivityCounters& counters, InputCounts expected) {
    eventually([&] { return counters.peek() == expected; });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(counters.peek(), expected);
  }
};

TEST_F(X11InputHooksTest, CountsKeyPressesLeftAndRightClicksAndRelativeMovesExactly) {
  X11InputHooks backend;
  InputHookState hooks(backend);
  auto counters = std::make_shared<ActivityCounters>();
  ASSERT_TRUE(hooks.start_input_hooks(counters));
  ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load(); }));

  ASSERT_EQ(run("xdotool type --delay 5 abcd"), 0);
  expect_counts(*counters, {0, 0, 4});

  // Left, right, middle, wheel up and down: only left and right count.
  ASSERT_EQ(run("xdotool click 1 click 3 click 2 click 4 click 5"), 0);
  expect_counts(*counters, {2, 0, 4});

  // Relative moves go through the pointer device; an absolute warp does not.
  ASSERT_EQ(run("xdotool mousemove_relative 5 5 mousemove_relative -- -5 -5 mousemove_relative 3 0"), 0);
  ASSERT_EQ(run("xdotool mousemove 100 100"), 0);
  expect_counts(*counters, {2, 3, 4});

  EXPECT_EQ(counters->take(), (InputCounts{2, 3, 4}));
  hooks.stop_input_hooks();
  ASSERT_TRUE(eventually([&] { return !hooks.hooks_active.load(); }));
  ASSERT_EQ(run("xdotool type --delay 5 xy"), 0);
  expect_counts(*counters, {});
}

TEST_F(X11InputHooksTest, RestartedHooksCountIntoTheNewRunsCounters) {
  X11InputHooks backend;
  InputHookState hooks(backend);
  auto first = std::make_shared<ActivityCounters>();
  ASSERT_TRUE(hooks.start_input_hooks(first));
  ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load(); }));
  hooks.stop_input_hooks();
  ASSERT_TRUE(eventually([&] { return !hooks.hooks_active.load(); }));

  auto second = std::make_shared<ActivityCounters>();
  ASSERT_TRUE(hooks.start_input_hooks(second));
  ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load(); }));
  ASSERT_EQ(run("xdotool type --delay 5 q"), 0);
  expect_counts(*second, {0, 0, 1});
  EXPECT_EQ(first->peek(), InputCounts{});
}

}  // namespace
}  // namespace velkorin
