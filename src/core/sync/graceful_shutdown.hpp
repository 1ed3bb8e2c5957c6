#pragma once
// The ordered last act of a run after a close request on the main window:
// the auto-sync stopped, tracking stopped when it runs (its tail interval
// saved), one final sync bounded to a few seconds that delivers it, every loop
// told to end, today's totals saved, the logger session ended. Each step
// reports its own failure and the sequence goes on.
#include "core/sync/sync_hub.hpp"

#include <expected>
#include <functional>
#include <string>

namespace velkorin::sync {

struct ShutdownSteps {
  std::function<std::expected<std::string, std::string>()> stop_tracking;  // run only while is_tracking
  std::function<std::expected<void, std::string>()> save_daily_totals;
  std::function<void()> end_logger_session;
};

// Always succeeds.
std::expected<void, std::string> graceful_shutdown(SyncHub& hub, const ShutdownSteps& steps);

}  // namespace velkorin::sync
