#include "core/platform/fake/fake_input_hooks.hpp"

namespace velkorin {

void FakeInputHooks::fail_install(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  install_error_ = std::move(error);
}

bool FakeInputHooks::emit(std::span<const InputEvent> events) {
  std::unique_lock lock(mutex_);
  if (!running_) return false;
  queue_.insert(queue_.end(), events.begin(), events.end());
  changed_.notify_all();
  changed_.wait(lock, [&] { return queue_.empty() || !running_; });
  return queue_.empty();
}

bool FakeInputHooks::installed() const {
  std::lock_guard lock(mutex_);
  return installed_;
}

bool FakeInputHooks::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

int FakeInputHooks::install_count() const {
  std::lock_guard lock(mutex_);
  return install_count_;
}

int FakeInputHooks::install_attempts() const {
  std::lock_guard lock(mutex_);
  return install_attempts_;
}

std::expected<void, std::string> FakeInputHooks::install() {
  std::lock_guard lock(mutex_);
  ++install_attempts_;
  if (install_error_) return std::unexpected(*install_error_);
  installed_ = true;
  ++install_count_;
  return {};
}

void FakeInputHooks::run(InputEventSink& sink, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  running_ = true;
  changed_.notify_all();
  while (changed_.wait(lock, stop, [&] { return !queue_.empty(); })) {
    while (!queue_.empty()) {
      sink.on_input(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
  }
  queue_.clear();
  running_ = false;
  changed_.notify_all();
}

void FakeInputHooks::uninstall() {
  std::lock_guard lock(mutex_);
  installed_ = false;
}

}  // namespace velkorin
