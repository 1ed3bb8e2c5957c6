#include "core/sync/graceful_shutdown.hpp"

#include "core/base/log.hpp"
#include "core/state/app_state.hpp"

#include <memory>
#include <optional>

namespace velkorin::sync {

namespace {

// The final sync on a thread of the hub, so the sequence can give up on it at
// the deadline while it still runs.
std::optional<std::string> final_sync(SyncHub& hub) {
  struct Outcome {
    std::mutex mutex;
    std::optional<std::string> text;
    std::stop_source finished;
  };
  auto outcome = std::make_shared<Outcome>();
  auto& clock = hub.deps().state.clock;
  const auto deadline = clock.steady_now() + hub.deps().final_sync_limit;
  hub.spawn([&hub, outcome](std::stop_token) {
    std::string text = hub.prepare_app_shutdown();
    {
      std::lock_guard lock(outcome->mutex);
      outcome->text = std::move(text);
    }
    outcome->finished.request_stop();
  });
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.steady_now());
  if (left.count() > 0) clock.sleep_for(left, outcome->finished.get_token());
  std::lock_guard lock(outcome->mutex);
  return outcome->text;
}

}  // namespace

std::expected<void, std::string> graceful_shutdown(SyncHub& hub, const ShutdownSteps& steps) {
  auto& state = hub.deps().state;
  log::out("🔄 Starting graceful shutdown sequence...\n");
  hub.auto_sync_running = false;

  // Tracking stops first: the stop saves the minute under way as the tail
  // interval, which the final sync then delivers with the rest. Stopped the
  // other way round, the last interval would wait for the next start.
  if (state.is_tracking.load() && steps.stop_tracking) {
    if (auto stopped = steps.stop_tracking(); !stopped)
      log::err("⚠️ Failed to stop tracking: {}\n", stopped.error());
  }

  if (auto done = final_sync(hub)) log::out("✅ Final sync completed: {}\n", *done);
  else log::err("⏰ Final sync timeout\n");

  state.shutdown_requested = true;
  if (steps.save_daily_totals) {
    if (auto saved = steps.save_daily_totals(); !saved)
      log::err("⚠️ Failed to save time tracking data: {}\n", saved.error());
  }
  if (steps.end_logger_session) steps.end_logger_session();
  log::out("✅ Graceful shutdown sequence completed\n");
  return {};
}

}  // namespace velkorin::sync
