#include "core/bridge/stale_owners.hpp"
#include "core/platform/fake/fake_process_control.hpp"
#include "support/eventually.hpp"
#include "support/temp_dir.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

namespace fs = std::filesystem;

TEST(StaleOwners, EndsOnlyOurOwnExecutableUnderOurUserWithoutItsLock) {
  const std::string_view locks[] = {"velkorin_app_instance.lock", "velkorin_dev_instance.lock"};
  FakeProcessControl processes;
  processes.listeners = {{7878, {200, 201, 202, 100, 204, 205}}, {7879, {203, 200}}};
  processes.processes = {{200, {1000, "/opt/velkorin/velkorin", ""}},
                         {201, {1000, "/usr/bin/other", ""}},
                         {202, {0, "/opt/velkorin/velkorin", ""}},
                         {100, {1000, "/opt/velkorin/velkorin", ""}},
                         {203, {1000, "/opt/velkorin/velkorin", ""}},
                         {204, {1000, "/opt/velkorin/velkorin", "velkorin_app_instance.lock"}},
                         {205, {1000, "/opt/velkorin/velkorin", "velkorin_dev_instance.lock"}}};
  const std::uint16_t ports[] = {7878, 7879};
  EXPECT_EQ(bridge::end_stale_port_owners(processes, ports, "/opt/velkorin/velkorin", locks), 2u);
  EXPECT_EQ(processes.terminated, (std::vector<pid_t>{200, 203})) << "live instances (204, 205) are left alone";
  processes.terminated.clear();
  EXPECT_EQ(bridge::end_stale_port_owners(processes, ports, "", locks), 0u);
  EXPECT_TRUE(processes.terminated.empty());
}

// A child of this test program: listens on a loopback port and, when asked,
// holds a flock on a file named like the instance lock, until it is ended.
struct ListeningChild {
  pid_t pid = -1;
  std::uint16_t port = 0;

  ListeningChild(const fs::path& lock_file, bool hold_lock) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      // Only system calls from here: the test process has other threads.
      ::close(ready[0]);
      const int lock = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0600);
      if (hold_lock && (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)) ::_exit(2);
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof a;
      if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0 ||
          ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        ::_exit(3);
      const std::uint16_t bound = ntohs(a.sin_port);
      (void)::write(ready[1], &bound, sizeof bound);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (pid > 0 && ::read(ready[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(ready[0]);
  }
  // How it ended: the signal, or 0 while it still runs.
  int ended_by() {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return 0;
    pid = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }
  ~ListeningChild() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

TEST(StaleOwners, ARunningInstanceHoldingItsLockIsNeverSignalled) {
  TempDir tmp;
  const std::string_view locks[] = {"velkorin_app_instance.lock"};
  fs::create_directories(tmp.path() / "live");
  fs::create_directories(tmp.path() / "stale");
  ListeningChild live(tmp.path() / "live" / "velkorin_app_instance.lock", true);
  ListeningChild stale(tmp.path() / "stale" / "velkorin_app_instance.lock", false);
  ASSERT_NE(live.port, 0) << "the live child did not start";
  ASSERT_NE(stale.port, 0) << "the stale child did not start";
  auto& processes = linux_process_control();
  const auto self = processes.executable(processes.self_pid());
  ASSERT_TRUE(self);
  const std::uint16_t ports[] = {live.port, stale.port};
  EXPECT_EQ(bridge::end_stale_port_owners(processes, ports, *self, locks), 1u);
  EXPECT_TRUE(eventually([&] { return stale.ended_by() == SIGTERM; }));
  EXPECT_EQ(live.ended_by(), 0) << "the instance holding its lock still runs";
}

}  // namespace
}  // namespace velkorin::testing
