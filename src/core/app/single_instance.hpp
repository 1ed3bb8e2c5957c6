#pragma once
// One running program per user: a lock file in the private temporary folder,
// held with flock for the life of the process and holding the owner's pid.
// The kernel drops the flock when the owner dies, however it dies, so a
// crash never blocks the next start.
#include "core/platform/process_probe.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace velkorin {

std::string_view instance_lock_file_name(bool development);

// Reads a recorded pid: surrounding white space trimmed, an optional "+",
// decimal digits fitting 32 bits; none otherwise.
std::optional<pid_t> parse_recorded_pid(std::string_view text);

class InstanceLock {
public:
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  const std::filesystem::path& path() const { return path_; }

  // Takes the lock at `path`, printing the report lines. None when another
  // instance owns it or the file cannot be written (both mean: stop).
  static std::optional<InstanceLock> acquire(const std::filesystem::path& path, const ProcessProbe& probe);

private:
  InstanceLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
};

// Deletes the lock file at exit, with its report line.
void remove_lock_file(const std::filesystem::path& path);

}  // namespace velkorin
