// The logger fixture comes first: Xlib's macros would break the headers it pulls in.
#include "support/logger_fixture.hpp"

#include "core/logger/logger_stop.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"
#include "support/x11_test_support.hpp"

#include <unistd.h>

namespace velkorin {
namespace {

using namespace x11_test;
using testing::LoggerParts;

// Real input on the desktop during one interval that the logger closes on
// virtual time: the stored row carries exactly what was typed and moved, and
// the window in front.
TEST(X11ActivityLogger, InputDuringAnIntervalAppearsInItsStoredRow) {
  SKIP_WITHOUT_DISPLAY();
  LoggerParts parts;
  ASSERT_TRUE(parts.open_store());
  X11InputHooks input;
  X11ForegroundWindow windows;
  X11IdleProbe idle;
  ActivityLogger logger{parts.state, {input, windows, idle}, parts.device, parts.env, parts.folders};
  TestWindow window(
      {.net_wm_name = "Logger test window", .wm_name = std::nullopt, .pid = static_cast<unsigned long>(::getpid())});
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(window.activate());

  const auto number = testing::begin_tracking(parts, logger);
  logger.start_activity_thread(parts.app, number);
  ASSERT_TRUE(testing::wait_until_monitoring(parts, logger, 0));
  const auto counters = parts.state.logger.current_flush_ctx.get().value().counters;

  ASSERT_EQ(run("xdotool type --delay 5 abcde"), 0);
  ASSERT_EQ(run("xdotool mousemove_relative 4 4 mousemove_relative -- -4 -4 mousemove_relative 2 0 click 1"), 0);
  ASSERT_TRUE(eventually([&] { return counters->peek() == InputCounts{1, 3, 5}; })) << counters->peek().mouse_moves;
  testing::tick(parts, logger, 60);

  const auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].keystrokes, 5u);
  EXPECT_EQ(stored[0].mouse_moves, 3u);
  EXPECT_EQ(stored[0].mouse_clicks, 1u);
  EXPECT_EQ(stored[0].window_title, "Logger test window");
  EXPECT_EQ(stored[0].application_name, "test_logger");
  EXPECT_LT(stored[0].idle_duration, 60u) << "the desktop saw input moments ago";

  // The stop ends the run and takes the hooks away.
  parts.state.is_tracking = false;
  (void)stop_logger(logger);
  ASSERT_TRUE(eventually([&] { return logger.live_runs() == 0 && !logger.activity.hooks.hooks_active.load(); }));
}

}  // namespace
}  // namespace velkorin
