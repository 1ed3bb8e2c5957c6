#include "core/platform/process_control.hpp"

#include "core/platform/socket_owner.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace velkorin {
namespace {

namespace fs = std::filesystem;

class LinuxProcessControl final : public ProcessControl {
public:
  std::vector<pid_t> listeners_of_port(std::uint16_t port) const override {
    const auto inodes = listening_socket_inodes(port);
    std::vector<pid_t> pids;
    if (inodes.empty()) return pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const auto name = entry.path().filename().string();
      if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
      std::error_code fd_ec;
      for (const auto& fd : fs::directory_iterator(entry.path() / "fd", fd_ec)) {
        std::error_code link_ec;
        const auto target = fs::read_symlink(fd.path(), link_ec).string();
        if (link_ec || !target.starts_with("socket:[")) continue;
        const auto inode = std::stoul(target.substr(8));
        if (std::find(inodes.begin(), inodes.end(), inode) != inodes.end()) {
          pids.push_back(static_cast<pid_t>(std::stol(name)));
          break;
        }
      }
    }
    return pids;
  }
  std::optional<uid_t> owner(pid_t pid) const override {
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return std::nullopt;
    return info.st_uid;
  }
  std::optional<fs::path> executable(pid_t pid) const override {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec) return std::nullopt;
    return exe;
  }
  pid_t self_pid() const override { return ::getpid(); }
  uid_t self_uid() const override { return ::getuid(); }
  bool terminate(pid_t pid) override { return ::kill(pid, SIGTERM) == 0; }
};

}  // namespace

ProcessControl& linux_process_control() {
  static LinuxProcessControl control;
  return control;
}

}  // namespace velkorin
