#include "core/runtime/fake_app_handle.hpp"

namespace velkorin {

namespace {
std::unexpected<std::string> no_window(std::string_view label) {
  return std::unexpected("window not found: " + std::string(label));
}
}  // namespace

FakeAppHandle::FakeAppHandle() {
  windows_.emplace("main", true);
  windows_.emplace("countdown", false);
}

std::expected<void, std::string> FakeAppHandle::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::string(event), std::move(payload_json)});
  return {};
}

bool FakeAppHandle::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

std::expected<void, std::string> FakeAppHandle::show_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return no_window(label);
  it->second = true;
  return {};
}

std::expected<void, std::string> FakeAppHandle::hide_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return no_window(label);
  it->second = false;
  return {};
}

std::expected<void, std::string> FakeAppHandle::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (!windows_.contains(label)) return no_window(label);
  focused_ = std::string(label);
  return {};
}

std::expected<bool, std::string> FakeAppHandle::is_window_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return no_window(label);
  return it->second;
}

void FakeAppHandle::exit(int code) {
  std::lock_guard lock(mutex_);
  exit_code_ = code;
}

void FakeAppHandle::remove_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
}

std::vector<FakeAppHandle::Event> FakeAppHandle::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::optional<std::string> FakeAppHandle::focused() const {
  std::lock_guard lock(mutex_);
  return focused_;
}

std::optional<int> FakeAppHandle::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

}  // namespace velkorin
