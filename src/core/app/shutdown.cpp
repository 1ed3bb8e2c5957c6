#include "core/app/shutdown.hpp"

#include <fmt/format.h>
#include "core/app/single_instance.hpp"
#include "core/base/log.hpp"
#include "core/tracking/tracking_threads.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace velkorin {

using namespace std::chrono_literals;

void shutdown_with_timeout(AppHandle& app, GracefulShutdown graceful, Clock& clock, std::chrono::milliseconds limit) {
  struct Outcome {
    std::mutex mutex;
    std::optional<std::expected<void, std::string>> result;
    std::stop_source finished;
  };
  auto outcome = std::make_shared<Outcome>();
  // The sequence runs on a thread of its own, so the limit holds however long it blocks.
  std::thread([outcome, &app, graceful = std::move(graceful)] {
    std::expected<void, std::string> result;
    try {
      if (graceful) result = graceful(app);
    } catch (const std::exception& e) {
      result = std::unexpected(std::string(e.what()));
    }
    {
      std::lock_guard lock(outcome->mutex);
      outcome->result = std::move(result);
    }
    outcome->finished.request_stop();
  }).detach();

  clock.sleep_for(limit, outcome->finished.get_token());  // wakes early when the sequence ends
  std::optional<std::expected<void, std::string>> result;
  {
    std::lock_guard lock(outcome->mutex);
    result = outcome->result;
  }
  if (!result) log::err("⏰ Shutdown timeout - forcing exit\n");
  else if (*result) log::out("✅ Graceful shutdown completed\n");
  else log::err("❌ Shutdown error: {}\n", result->error());
  app.exit(0);
}

bool ShutdownStarter::request(const std::function<void()>& start) {
  if (started_.exchange(true)) {
    log::out("⚠️ Shutdown already in progress\n");
    return false;
  }
  start();
  return true;
}

void ExitCleanup::cleanup_on_exit() {
  if (done_.exchange(true)) return;
  auto& state = state_;
  const auto& steps = steps_;
  auto& clock = clock_;
  log::out("🧹 Performing cleanup on exit...\n");
  state.shutdown_requested = true;
  state.is_tracking = false;
  if (state.recording_active && steps.stop_recording) {
    log::out("🎥 Stopping screen recording...\n");
    state.recording_running = false;
    steps.stop_recording();
    state.recording_active = false;
  }
  if (steps.end_logger_session) {
    log::out("📊 Ending logger session...\n");
    steps.end_logger_session();
  }
  if (steps.save_daily_totals) {
    log::out("💾 Saving time tracking data...\n");
    steps.save_daily_totals();
  }

  log::out("🧵 Waiting for threads to finish...\n");
  if (!join_tracking_threads(state, clock, clock.steady_now()))
    log::err("⚠️ Timeout waiting for threads, forcing exit\n");
  remove_lock_file(lock_file_);
  log::out("✅ Cleanup completed\n");
}

}  // namespace velkorin
