#include "support/x11_test_support.hpp"

#include "support/private_x_server.hpp"

#include "core/activity/active_window.hpp"
#include "core/activity/input_hook_state.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"

namespace velkorin {
namespace {

using namespace x11_test;

using testing::PrivateXServer;

TEST(X11LostServer, ProbesAnswerUnknownAndHooksEndWhenTheServerGoesAway) {
  PrivateXServer server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";

  X11IdleProbe idle(server.name());
  X11ForegroundWindow desktop(server.name());
  X11InputHooks backend(server.name());
  InputHookState hooks(backend);
  ASSERT_TRUE(idle.idle_time().has_value());
  ASSERT_TRUE(hooks.start_input_hooks(std::make_shared<ActivityCounters>()));
  ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load(); }));

  server.stop();

  EXPECT_TRUE(eventually([&] { return !hooks.hooks_active.load(); }));
  EXPECT_FALSE(idle.idle_time().has_value());
  EXPECT_FALSE(idle.idle_time().has_value());
  EXPECT_EQ(get_active_window(desktop).window_title, "Unknown");
}

}  // namespace
}  // namespace velkorin
