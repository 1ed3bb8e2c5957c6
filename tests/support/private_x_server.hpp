#pragma once
// A private X server (Xvfb) that a test can take away, as a desktop session's
// end or a Ctrl+C that reaches its process group does.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace velkorin::testing {

class PrivateXServer {
public:
  // The display number is taken before the server starts, with a lock file naming this live process:
  // that is what a starting server takes for a display in use. The server is told to leave the lock
  // alone, so the number stays taken after stop() until this object goes. A test running beside this
  // one would otherwise start its own server on it, and a probe connecting again to the number would
  // find that server.
  PrivateXServer() {
    for (int number = kFirstNumber; number < kFirstNumber + kNumbersTried && name_.empty(); ++number) {
      if (!take_number(number)) continue;
      if (start(number)) {
        name_ = ":" + std::to_string(number);
      } else {
        std::remove(held_lock_.c_str());
        held_lock_.clear();
      }
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() {
    stop();
    if (!held_lock_.empty()) std::remove(held_lock_.c_str());
  }

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  // Clear of the numbers that servers finding their own (from 0 up) take.
  static constexpr int kFirstNumber = 200;
  static constexpr int kNumbersTried = 100;

  bool take_number(int number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    FILE* file = std::fopen(lock.c_str(), "wx");
    if (!file) return false;
    std::fprintf(file, "%10d\n", static_cast<int>(getpid()));
    std::fclose(file);
    held_lock_ = lock;
    return true;
  }

  // Starts the server on `number`; true once it says it is ready.
  bool start(int number) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string display = ":" + std::to_string(number);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", display.c_str(), "-nolock", "-displayfd", fd.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number and a newline once it listens, not always in one write.
    std::string written;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') written += c;
    ::close(fds[0]);
    if (written == std::to_string(number)) return true;
    stop();
    return false;
  }

  pid_t pid_ = -1;
  std::string name_;
  std::string held_lock_;
};

}  // namespace velkorin::testing
