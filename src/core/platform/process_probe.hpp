#pragma once
// Exact questions about another process of this machine, injected so the
// single-instance guard can be tested without real processes.
#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace velkorin {

class ProcessProbe {
public:
  virtual ~ProcessProbe() = default;
  // True when a process with this id exists (even one we may not signal).
  virtual bool is_alive(pid_t pid) const = 0;
  // The executable of the process; none when it cannot be read.
  virtual std::optional<std::filesystem::path> executable(pid_t pid) const = 0;
  virtual pid_t self_pid() const = 0;
};

// kill(pid, 0) and /proc/PID/exe.
ProcessProbe& linux_process_probe();

}  // namespace velkorin
