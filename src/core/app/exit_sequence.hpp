#pragma once
// The one way a run ends. Every way out (a close request on the main window, a
// termination signal, the tray's Quit, a destroyed window, the end of the main
// loop, a fault) goes through here, and the steps that end the day (the day's
// totals saved, the logger session ended) run once, whichever way comes first.
// The pieces register their steps as they are built; a way out taken before a
// piece exists skips its step.
#include "core/app/panic.hpp"
#include "core/app/shutdown.hpp"
#include "core/platform/clock.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velkorin {

// The graceful part of a close: given the sequence's own day-ending steps, it
// stops the loops and tracking, syncs one last time and ends the day with them.
using GracefulPart = std::function<std::expected<void, std::string>(
    const std::function<std::expected<void, std::string>()>& save_daily_totals,
    const std::function<void()>& end_logger_session)>;

class ExitSequence {
public:
  ExitSequence(AppState& state, Clock& clock);

  // The fault handler, installed once: from then on a fault takes this sequence.
  void install_panic_hook();

  // Registered by the pieces as they come up.
  void set_lock_file(std::filesystem::path path);
  // The day's save as a close makes it (its failure told to the caller) and as
  // the clean-up and a fault make it (reporting its own failure); whichever
  // way out comes first saves, once.
  void set_save_daily_totals(std::function<std::expected<void, std::string>()> on_close,
                             std::function<void()> on_cleanup);
  void set_end_logger_session(std::function<void()> end);
  void set_stop_recording(std::function<void()> stop);
  void set_graceful(GracefulPart graceful);
  void set_last_writes(std::function<void()> writes);

  // The day's end: each runs its registered step at most once per process.
  std::expected<void, std::string> save_daily_totals();
  void save_daily_totals_on_cleanup();
  void end_logger_session();

  // A close request or a termination signal: the graceful part (started once)
  // under its limit, then `app` is asked to exit with code 0.
  void request_close(AppHandle& app);
  // The tray's Quit and a destroyed window: the exit clean-up (once).
  void cleanup_on_exit();
  // The end of the main loop, or a failure before it: the clean-up, the last
  // writes, and the process ends with `code`. Detached workers may still run,
  // so static objects are not torn down under their feet.
  [[noreturn]] void finish(int code);

  // The steps taken so far, each named once, in the order they ran.
  std::vector<std::string> steps_taken() const;

private:
  // Records `name` and says true the first time a step of that name comes.
  bool first_time(const std::string& name);
  // A copy of a registered step, taken under the lock, to run outside it.
  template <class Step>
  Step registered(const Step& step) const {
    std::lock_guard lock(mutex_);
    return step;
  }
  std::expected<void, std::string> graceful();

  AppState& state_;
  Clock& clock_;
  mutable std::mutex mutex_;  // guards the registered steps and the record
  std::vector<std::string> taken_;
  std::function<std::expected<void, std::string>()> save_;
  std::function<void()> save_on_cleanup_;
  std::function<void()> end_logger_;
  std::function<void()> stop_recording_;
  GracefulPart graceful_;
  std::function<void()> last_writes_;
  std::filesystem::path lock_file_;
  ShutdownStarter starter_;
};

}  // namespace velkorin
