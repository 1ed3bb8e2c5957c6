#include "core/platform/fake/fake_foreground_window.hpp"

namespace velkorin {

void FakeForegroundWindow::set_window(WindowId id, Window window) {
  std::lock_guard lock(mutex_);
  windows_[id] = std::move(window);
}

void FakeForegroundWindow::set_active(std::optional<WindowId> id) {
  std::lock_guard lock(mutex_);
  active_ = id;
}

void FakeForegroundWindow::set_executable(pid_t process, std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  executables_[process] = std::move(path);
}

std::optional<ForegroundWindow::WindowId> FakeForegroundWindow::active_window() {
  std::lock_guard lock(mutex_);
  return active_;
}

std::optional<std::string> FakeForegroundWindow::window_title(WindowId window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.title;
}

std::optional<pid_t> FakeForegroundWindow::window_process(WindowId window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.process;
}

std::optional<std::string> FakeForegroundWindow::process_executable(pid_t process) {
  std::lock_guard lock(mutex_);
  auto it = executables_.find(process);
  if (it == executables_.end()) return std::nullopt;
  return it->second;
}

}  // namespace velkorin
