#pragma once
// How the program ends. A close request on the main window runs the graceful
// shutdown under a 10 s limit and then exits 0, whatever happened; the tray's
// Quit and the end of the main loop run the exit clean-up.
#include "core/platform/clock.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velkorin {

// The shutdown sequence that other modules provide (stop the loops, final
// sync, end the logger session); success or a failure text.
using GracefulShutdown = std::function<std::expected<void, std::string>(AppHandle&)>;

// Runs `graceful` on a thread of its own and waits for it at most `limit`;
// prints the outcome and then asks `app` to exit with code 0. A sequence still
// running at the limit is abandoned where it stands.
void shutdown_with_timeout(AppHandle& app, GracefulShutdown graceful, Clock& clock,
                           std::chrono::milliseconds limit = std::chrono::seconds(10));

// Starts the graceful shutdown once per process; later requests only log.
class ShutdownStarter {
public:
  // True when this call started it.
  bool request(const std::function<void()>& start);
  bool started() const { return started_.load(); }

private:
  std::atomic<bool> started_{false};
};

// What the exit clean-up runs besides its own steps; each module that owns
// one of these registers it.
struct ExitSteps {
  std::function<void()> stop_recording;  // with recording_active set
  std::function<void()> end_logger_session;
  std::function<void()> save_daily_totals;
};

// The ordinary exit clean-up: flags, recording, logger session, totals,
// tracking threads (joined within 5 s in all), the lock file.
class ExitCleanup {
public:
  ExitCleanup(AppState& state, ExitSteps steps, std::filesystem::path lock_file, Clock& clock)
      : state_(state), steps_(std::move(steps)), lock_file_(std::move(lock_file)), clock_(clock) {}

  // cleanup_on_exit. Several exit paths may meet (Quit, then the loop's end):
  // the steps run once; later calls return at once.
  void cleanup_on_exit();

private:
  AppState& state_;
  ExitSteps steps_;
  std::filesystem::path lock_file_;
  Clock& clock_;
  std::atomic<bool> done_{false};
};

}  // namespace velkorin
