#include "support/x11_test_support.hpp"

#include "core/activity/active_window.hpp"
#include "core/activity/input_hook_state.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkorin {
namespace {

using namespace x11_test;

// A private X server that the test can take away.
class PrivateXServer {
public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number and a newline, not always in one
    // write: read up to the newline.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateXServer() { stop(); }

  const std::string& name() const { return name_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  std::string name_;
};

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
