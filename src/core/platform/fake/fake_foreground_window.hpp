#pragma once
// A scripted desktop for tests: windows with titles and owners, processes with
// executables, and which window is in front.
#include "core/platform/foreground_window.hpp"

#include <map>
#include <mutex>

namespace velkorin {

class FakeForegroundWindow final : public ForegroundWindow {
public:
  struct Window {
    std::optional<std::string> title;  // none: reading the title fails (the window vanished)
    std::optional<pid_t> process;
  };

  void set_window(WindowId id, Window window);
  void set_active(std::optional<WindowId> id);
  // none: the process cannot be inspected.
  void set_executable(pid_t process, std::optional<std::string> path);

  std::optional<WindowId> active_window() override;
  std::optional<std::string> window_title(WindowId window) override;
  std::optional<pid_t> window_process(WindowId window) override;
  std::optional<std::string> process_executable(pid_t process) override;

private:
  std::mutex mutex_;
  std::map<WindowId, Window> windows_;
  std::map<pid_t, std::optional<std::string>> executables_;
  std::optional<WindowId> active_;
};

}  // namespace velkorin
