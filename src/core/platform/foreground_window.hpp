#pragma once
// The window the user has in front of them, and the process behind it.
#include <sys/types.h>
#include <cstdint>
#include <optional>
#include <string>

namespace velkorin {

class ForegroundWindow {
public:
  using WindowId = std::uint64_t;

  virtual ~ForegroundWindow() = default;
  // None when there is no foreground window or the desktop cannot be asked.
  virtual std::optional<WindowId> active_window() = 0;
  // The title as valid UTF-8 (empty when the window has none); none when the
  // window is gone or cannot be read.
  virtual std::optional<std::string> window_title(WindowId window) = 0;
  // The id of the process that owns the window; none when it is not known.
  virtual std::optional<pid_t> window_process(WindowId window) = 0;
  // The full path of the process's executable; none when the process is gone
  // or cannot be inspected.
  virtual std::optional<std::string> process_executable(pid_t process) = 0;
};

}  // namespace velkorin
