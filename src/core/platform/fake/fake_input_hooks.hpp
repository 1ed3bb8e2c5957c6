#pragma once
// Scriptable input for tests: a test feeds events in, and they reach the sink
// on the hook thread exactly as a real listener would deliver them.
#include "core/platform/input_hooks.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>

namespace velkorin {

class FakeInputHooks final : public InputHooks {
public:
  // Every later install fails with `error` (none: installs succeed again).
  void fail_install(std::optional<std::string> error);
  // Hands the events to the running listener and waits until its sink has seen
  // them all. False (and nothing delivered) when no listener is running.
  bool emit(std::span<const InputEvent> events);
  bool emit(InputEvent event) { return emit(std::span<const InputEvent>(&event, 1)); }

  bool installed() const;
  bool running() const;
  int install_count() const;     // successful installs
  int install_attempts() const;  // failed ones included

  std::expected<void, std::string> install() override;
  void run(InputEventSink& sink, std::stop_token stop) override;
  void uninstall() override;

private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::optional<std::string> install_error_;
  std::deque<InputEvent> queue_;
  bool installed_ = false;
  bool running_ = false;
  int install_count_ = 0;
  int install_attempts_ = 0;
};

}  // namespace velkorin
