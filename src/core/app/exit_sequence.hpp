#pragma once
// The one way a run ends. Every way out (a close request on the main window, a
// termination signal, the display gone, the tray's Quit, a destroyed window,
// the end of the main loop, a fault) walks the one list of exit steps
// (exit_steps.hpp) in its order, skipping what that way cannot do; each step
// runs once, whichever way reaches it first. The pieces register their steps
// as they are built; a way out taken before a piece exists skips its step.
#include "core/app/exit_steps.hpp"
#include "core/platform/clock.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace velkorin {

class ExitSequence {
public:
  // `limit` bounds the part of a close that ends the day (its final sync included).
  ExitSequence(AppState& state, Clock& clock, std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The fault handler, installed once: from then on a fault takes this sequence.
  void install_panic_hook();

  // Registered by the pieces as they come up. The loops' end, the threads'
  // join and the lock file are the sequence's own steps.
  void set_lock_file(std::filesystem::path path);
  void set_step(ExitStep step, std::function<void()> run);

  // A close request or a termination signal: the steps up to the logger
  // session's end start once, on a thread of their own; at their end or the
  // limit, whichever comes first, `app` is asked to exit with code 0.
  void request_close(AppHandle& app);
  // The display is gone and the main loop cannot go on: the close's steps
  // within the same limit (joining a close already under way), then the rest,
  // on the calling thread, and the process ends with code 0. A second call
  // on the same thread returns at once; on another it waits for the end.
  void display_lost();
  // The tray's Quit and a destroyed window: Quit's steps, on the calling thread.
  void quit();
  // The end of the main loop, or a failure before it: the steps not yet taken,
  // and the process ends with `code`. Detached workers may still run, so
  // static objects are not torn down under their feet.
  [[noreturn]] void finish(int code);

  // The steps taken so far, each named once, in the order they began.
  std::vector<std::string> steps_taken() const;

private:
  // Runs the steps of `way` from `from` to `to` that no way has taken yet;
  // `opening` is logged before the first of them and `closing` after.
  void take(WayOut way, ExitStep from, ExitStep to, std::string_view opening, std::string_view closing);
  void run(ExitStep step);
  // Starts the close's part (once); false when it was already under way.
  bool start_closing(WayOut way);
  // Waits for the close's part to end or its limit to pass, then says which (once).
  void wait_closing();
  bool first_time(ExitStep step);

  AppState& state_;
  Clock& clock_;
  const std::chrono::milliseconds limit_;
  mutable std::mutex mutex_;  // guards the registered steps, the lock file and the record
  std::array<std::function<void()>, kExitSteps.size()> steps_;
  std::filesystem::path lock_file_;
  std::vector<std::string> taken_;

  // The close's part: started once, ended or given up at its deadline.
  bool closing_started_ = false;              // under mutex_
  Clock::SteadyTime closing_deadline_{};      // under mutex_
  bool closing_done_ = false;                 // under mutex_
  std::optional<std::string> closing_error_;  // under mutex_
  std::atomic<bool> closing_reported_{false};
  std::optional<std::thread::id> display_lost_on_;  // under mutex_
  std::stop_source closing_finished_;
};

}  // namespace velkorin
