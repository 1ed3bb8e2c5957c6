#pragma once
// Finding and ending the processes that hold a TCP port, injected so the
// clean-up of stale endpoint owners is tested without real processes.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace velkorin {

class ProcessControl {
public:
  virtual ~ProcessControl() = default;
  // Processes holding a socket that listens on `port`.
  virtual std::vector<pid_t> listeners_of_port(std::uint16_t port) const = 0;
  virtual std::optional<uid_t> owner(pid_t pid) const = 0;
  virtual std::optional<std::filesystem::path> executable(pid_t pid) const = 0;
  // True when the process holds a flock on an open file named `file_name`
  // (a single-instance lock). What cannot be read counts as held: a process
  // we cannot look into is never taken for a stale one.
  virtual bool holds_lock_named(pid_t pid, std::string_view file_name) const = 0;
  virtual pid_t self_pid() const = 0;
  virtual uid_t self_uid() const = 0;
  // Asks the process to end (SIGTERM); false when it could not be signalled.
  virtual bool terminate(pid_t pid) = 0;
};

// /proc and signals.
ProcessControl& linux_process_control();

}  // namespace velkorin
