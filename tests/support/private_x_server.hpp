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
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() {
    stop();
    if (!held_lock_.empty()) std::remove(held_lock_.c_str());
  }

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }
  // The display number stays taken until this object goes: a test running
  // beside this one would otherwise start its own server on it, and a probe
  // connecting again to the number would find that server.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    hold_display_number();
  }

private:
  // A lock file naming this live process is what a starting server takes for a display in use.
  void hold_display_number() {
    if (name_.empty()) return;
    const std::string lock = "/tmp/.X" + name_.substr(1) + "-lock";
    if (FILE* file = std::fopen(lock.c_str(), "wx")) {
      std::fprintf(file, "%10d\n", static_cast<int>(getpid()));
      std::fclose(file);
      held_lock_ = lock;
    }
  }

  pid_t pid_ = -1;
  std::string name_;
  std::string held_lock_;
};

}  // namespace velkorin::testing
