#include "core/app/single_instance.hpp"

#include "core/base/log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace {

// Opens (creating when missing) the lock file: never through a link, never
// blocking, regular files only.
std::expected<int, std::string> open_lock_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP)
      return std::unexpected(fmt::format("Lock file {} is a symbolic link; remove it and start again", path.string()));
    if (errno == EISDIR)
      return std::unexpected(
          fmt::format("Lock file {} is a folder, not a file; remove it and start again", path.string()));
    return std::unexpected(fmt::format("Failed to create lock file: {}", std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(fmt::format("Lock file {} is not a regular file; remove it and start again", path.string()));
  }
  return fd;
}

// True when `path` still names the open file `fd`.
bool still_named_by(int fd, const fs::path& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

std::expected<InstanceLock, InstanceLock::Refusal> InstanceLock::acquire(const fs::path& path,
                                                                         const ProcessProbe& probe,
                                                                         const std::function<void()>& after_open) {
  const auto unusable = [](const std::string& error) {
    log::err("❌ {}\n", error);
    return std::unexpected(Refusal::Unusable);
  };
  // A few rounds: each one that loses the file to a concurrent unlink starts over.
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto opened = open_lock_file(path);
    if (!opened) return unusable(opened.error());
    const int fd = *opened;
    if (after_open) after_open();

    const auto recorded = parse_recorded_pid(read_all(fd));
    const auto refuse = [&] {
      log::err("❌ Another instance is already running (PID: {})\n",
               recorded ? fmt::format("{}", *recorded) : std::string("unknown"));
      ::close(fd);
      return std::unexpected(Refusal::AnotherInstance);
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return refuse();
      const std::string error = std::strerror(errno);
      ::close(fd);
      return unusable(fmt::format("Failed to create lock file: {}", error));
    }
    // Locked a file that is no longer there (its owner removed it on exit):
    // another start could create and lock a new one beside us.
    if (!still_named_by(fd, path)) {
      ::close(fd);
      continue;
    }
    if (recorded && is_other_instance(*recorded, probe)) return refuse();

    const std::string pid = fmt::format("{}", probe.self_pid());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
      const std::string error = std::strerror(errno);
      ::close(fd);
      return unusable(fmt::format("Failed to create lock file: {}", error));
    }
    log::out("✅ Lock file created: {} (PID: {})\n", path.string(), pid);
    return InstanceLock(path, fd);
  }
  return unusable(fmt::format("Failed to create lock file: {} keeps being replaced", path.string()));
}

std::optional<InstanceLock> take_instance_lock(const Folders& folders, bool development, const ProcessProbe& probe) {
  auto runtime = folders.ensure_runtime();
  if (!runtime) {
    log::err("❌ Cannot keep the lock file in {}: {}\n", folders.runtime.string(), runtime.error());
    return std::nullopt;
  }
  auto lock = InstanceLock::acquire(*runtime / instance_lock_file_name(development), probe);
  if (!lock) {
    if (lock.error() == InstanceLock::Refusal::AnotherInstance) log::err("❌ Another instance is already running\n");
    return std::nullopt;
  }
  return std::move(*lock);
}

void remove_lock_file(const fs::path& path) {
  if (::unlink(path.c_str()) == 0) log::out("✅ Lock file removed: {}\n", path.string());
  else log::err("⚠️ Failed to remove lock file: {}\n", std::strerror(errno));
}

}  // namespace velkorin
