#include "core/sync/final_sync.hpp"

#include "core/base/log.hpp"
#include "core/state/app_state.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace velkorin::sync {

namespace {

// The final sync on a thread of the hub, so the sequence can give up on it at
// the deadline while it still runs.
std::optional<std::string> run_bounded(SyncHub& hub) {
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

void final_sync(SyncHub& hub) {
  if (auto done = run_bounded(hub)) log::out("✅ Final sync completed: {}\n", *done);
  else log::err("⏰ Final sync timeout\n");
}

}  // namespace velkorin::sync
