#include "support/x11_test_support.hpp"

#include "core/activity/active_window.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"

#include <unistd.h>

namespace velkorin {

void PrintTo(const ActiveWindowInfo& info, std::ostream* out) {
  *out << "{" << info.application_name << ", " << info.window_title << "}";
}

namespace {

using namespace x11_test;
using namespace std::chrono_literals;

const std::string kThisProgram = "test_activity";

class X11ProbesTest : public ::testing::Test {
protected:
  void SetUp() override { SKIP_WITHOUT_DISPLAY(); }
  X11ForegroundWindow desktop;
};

TEST_F(X11ProbesTest, ActiveWindowTitleAndExecutableAfterActivation) {
  const std::string title = "Käse — Δοκιμή 📄";
  TestWindow window({.net_wm_name = title, .wm_name = "fallback", .pid = static_cast<unsigned long>(getpid())});
  ASSERT_TRUE(window.ok());
  ASSERT_TRUE(window.activate());
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{kThisProgram, title}));
  EXPECT_EQ(get_active_process_name(desktop), kThisProgram);

  // Another window in front: the probe follows it.
  TestWindow other({.net_wm_name = "Other", .wm_name = std::nullopt, .pid = static_cast<unsigned long>(getpid())});
  ASSERT_TRUE(other.activate());
  EXPECT_EQ(get_active_window(desktop).window_title, "Other");
}

TEST_F(X11ProbesTest, OwnerThatCannotBeInspectedOrIsMissingGivesUnknownApplication) {
  // No live process has this id (above the kernel's pid limit).
  TestWindow gone({.net_wm_name = "Orphan", .wm_name = std::nullopt, .pid = 0x7FFFFFF0UL});
  ASSERT_TRUE(gone.activate());
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "Orphan"}));

  TestWindow no_pid({.net_wm_name = "No owner", .wm_name = std::nullopt, .pid = std::nullopt});
  ASSERT_TRUE(no_pid.activate());
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "No owner"}));

  TestWindow untitled({.net_wm_name = "", .wm_name = "", .pid = static_cast<unsigned long>(getpid())});
  ASSERT_TRUE(untitled.activate());
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "Unknown"}));
}

TEST_F(X11ProbesTest, TitleEncodingsAndVanishedWindows) {
  TestWindow invalid({.net_wm_name = std::string("ab\xff\xfe"
                                                 "cd"),
                      .wm_name = std::nullopt,
                      .pid = std::nullopt});
  TestWindow latin1({.net_wm_name = std::nullopt, .wm_name = std::string("Caf\xe9"), .pid = std::nullopt});
  ASSERT_TRUE(invalid.ok() && latin1.ok());
  EXPECT_EQ(desktop.window_title(invalid.id()), "ab\uFFFD\uFFFDcd");
  EXPECT_EQ(desktop.window_title(latin1.id()), "Café");

  // A window that is gone by the time it is read: an answer of "none", and the
  // connection keeps working.
  const auto id = latin1.id();
  latin1.destroy();
  EXPECT_EQ(desktop.window_title(id), std::nullopt);
  EXPECT_EQ(desktop.window_process(id), std::nullopt);
  EXPECT_EQ(desktop.window_title(invalid.id()), "ab\uFFFD\uFFFDcd");
}

TEST_F(X11ProbesTest, IdleTimeGrowsAndInputResetsIt) {
  X11IdleProbe probe;
  ASSERT_EQ(run("xdotool mousemove_relative 1 0"), 0);
  std::this_thread::sleep_for(400ms);
  const auto before = probe.idle_time();
  ASSERT_TRUE(before.has_value()) << before.error();
  EXPECT_GE(*before, 300ms);

  std::this_thread::sleep_for(300ms);
  const auto later = probe.idle_time();
  ASSERT_TRUE(later.has_value());
  EXPECT_GE(*later, *before + 250ms);

  ASSERT_EQ(run("xdotool mousemove_relative -- -1 0"), 0);
  const auto after = probe.idle_time();
  ASSERT_TRUE(after.has_value());
  EXPECT_LT(*after, 250ms);
}

TEST(X11Backends, UnreachableDisplayGivesErrorsAndUnknownNeverACrash) {
  const std::string nowhere = ":4242";
  X11ForegroundWindow desktop(nowhere);
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "Unknown"}));
  EXPECT_EQ(get_active_process_name(desktop), "Unknown");
  X11IdleProbe idle(nowhere);
  EXPECT_FALSE(idle.idle_time().has_value());
  X11InputHooks hooks(nowhere);
  EXPECT_FALSE(hooks.install().has_value());
  hooks.uninstall();
}

}  // namespace
}  // namespace velkorin
