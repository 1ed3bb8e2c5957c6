#include "core/platform/process_probe.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace velkorin {
namespace {

class LinuxProcessProbe final : public ProcessProbe {
public:
  bool is_alive(pid_t pid) const override {
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
  }
  std::optional<std::filesystem::path> executable(pid_t pid) const override {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink(fmt::format("/proc/{}/exe", pid), ec);
    if (ec) return std::nullopt;
    return exe;
  }
  pid_t self_pid() const override { return ::getpid(); }
};

}  // namespace

ProcessProbe& linux_process_probe() {
  static LinuxProcessProbe probe;
  return probe;
}

}  // namespace velkorin
