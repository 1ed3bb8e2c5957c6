#include "core/platform/process_control.hpp"

#include "core/platform/socket_owner.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace velkorin {
namespace {

namespace fs = std::filesystem;

// "MAJ:MIN:INODE" as /proc/locks names a file: device numbers in hex.
std::string lock_key(const struct stat& file) {
  std::ostringstream key;
  key << std::hex << major(file.st_dev) << ':' << minor(file.st_dev) << ':' << std::dec << file.st_ino;
  return key.str();
}

std::string without_leading_zeros(const std::string& key) {
  // /proc/locks pads the device numbers to two digits.
  std::string out;
  std::istringstream parts(key);
  for (std::string part; std::getline(parts, part, ':');) {
    const auto first = part.find_first_not_of('0');
    if (!out.empty()) out += ':';
    out += first == part.npos ? "0" : part.substr(first);
  }
  return out;
}

// Whether /proc/locks lists a granted flock on the file with this key;
// none when the table cannot be read.
std::optional<bool> flock_held_on(const std::string& key) {
  std::ifstream locks("/proc/locks");
  if (!locks) return std::nullopt;
  for (std::string line; std::getline(locks, line);) {
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5678 0 EOF"; waiters carry "->".
    std::istringstream fields(line);
    std::string number, type, mode, access, pid, file;
    if (!(fields >> number >> type >> mode >> access >> pid >> file) || type != "FLOCK") continue;
    if (without_leading_zeros(file) == key) return true;
  }
  return false;
}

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
  bool holds_lock_named(pid_t pid, std::string_view file_name) const override {
    std::error_code ec;
    const auto fds = fs::path("/proc") / std::to_string(pid) / "fd";
    fs::directory_iterator it(fds, ec);
    if (ec) return true;
    for (const auto& fd : it) {
      std::error_code link_ec;
      auto target = fs::read_symlink(fd.path(), link_ec).string();
      if (link_ec) continue;
      // A lock file removed while open is still the lock its owner holds.
      if (constexpr std::string_view gone = " (deleted)"; target.ends_with(gone))
        target.resize(target.size() - gone.size());
      if (fs::path(target).filename() != file_name) continue;
      struct stat file {};
      if (::stat(fd.path().c_str(), &file) != 0) return true;
      const auto held = flock_held_on(lock_key(file));
      if (!held || *held) return true;
    }
    return false;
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
