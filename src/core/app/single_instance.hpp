#pragma once
// One running program per user: a lock file in the private temporary folder,
// held with flock for the life of the process and holding the owner's pid.
// The kernel drops the flock when the owner dies, however it dies, so a
// crash never blocks the next start.
#include "core/platform/folders.hpp"
#include "core/platform/process_probe.hpp"

#include <expected>
#include <filesystem>
#include <functional>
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

  enum class Refusal {
    AnotherInstance,  // a running copy of this program holds it
    Unusable,         // the path cannot be a lock file (link, folder, no access, ...)
  };

  // Takes the lock at `path`, printing the report lines; a refusal means: stop.
  // The lock is only taken on the file the path still names, so a lock file
  // deleted by its exiting owner between our open and our flock is opened
  // afresh. `after_open` runs between the two (tests step in there).
  static std::expected<InstanceLock, Refusal> acquire(const std::filesystem::path& path, const ProcessProbe& probe,
                                                      const std::function<void()>& after_open = {});

private:
  InstanceLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
};

// The start-up step: the private temporary folder, then the lock file in it,
// with one clear line for whatever stands in the way. None means: stop.
std::optional<InstanceLock> take_instance_lock(const Folders& folders, bool development, const ProcessProbe& probe);

// Deletes the lock file at exit, with its report line.
void remove_lock_file(const std::filesystem::path& path);

}  // namespace velkorin
