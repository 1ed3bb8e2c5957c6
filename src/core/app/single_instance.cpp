#include "core/app/single_instance.hpp"

#include "core/base/log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace velkorin {
namespace fs = std::filesystem;
namespace {

std::string read_all(int fd) {
  std::string text;
  char buffer[64];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 4096) break;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

// The recorded process is another running copy of this very program. A live
// pid alone is not enough: pids are reused, and an unrelated process must not
// keep the user from starting.
bool is_other_instance(pid_t pid, const ProcessProbe& probe) {
  if (pid == probe.self_pid() || !probe.is_alive(pid)) return false;
  const auto theirs = probe.executable(pid);
  const auto ours = probe.executable(probe.self_pid());
  return theirs && ours && *theirs == *ours;
}

}  // namespace

std::string_view instance_lock_file_name(bool development) {
  return development ? "velkorin_dev_instance.lock" : "velkorin_app_instance.lock";
}

std::optional<pid_t> parse_recorded_pid(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value == 0 || value > static_cast<std::uint32_t>(INT32_MAX)) return std::nullopt;
  return static_cast<pid_t>(value);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
  other.fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<InstanceLock> InstanceLock::acquire(const fs::path& path, const ProcessProbe& probe) {
  const auto fail = [&](const std::string& error) {
    log::err("❌ Failed to create lock file: {}\n", error);
    return std::nullopt;
  };
  // O_NOFOLLOW: a planted link must not make us write elsewhere.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));

  const auto recorded = parse_recorded_pid(read_all(fd));
  const auto refuse = [&] {
    log::err("❌ Another instance is already running (PID: {})\n",
               recorded ? fmt::format("{}", *recorded) : std::string("unknown"));
    ::close(fd);
    return std::nullopt;
  };
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return refuse();
    const std::string error = std::strerror(errno);
    ::close(fd);
    return fail(error);
  }
  if (recorded && is_other_instance(*recorded, probe)) return refuse();

  const std::string pid = fmt::format("{}", probe.self_pid());
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    const std::string error = std::strerror(errno);
    ::close(fd);
    return fail(error);
  }
  log::out("✅ Lock file created: {} (PID: {})\n", path.string(), pid);
  return InstanceLock(path, fd);
}

void remove_lock_file(const fs::path& path) {
  if (::unlink(path.c_str()) == 0)
    log::out("✅ Lock file removed: {}\n", path.string());
  else
    log::err("⚠️ Failed to remove lock file: {}\n", std::strerror(errno));
}

}  // namespace velkorin
