#include "core/logger/sessions.hpp"
#include "core/base/log.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/unended_sessions.hpp"
#include "core/state/session_id.hpp"
#include "core/store/activity_store.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

namespace velkorin {

std::expected<void, std::string> init_activity_logger(AppState& state) {
  auto now = unix_seconds(state.clock.now());
  if (!now) return std::unexpected(now.error());
  state.logger.session_start_time.store(*now);
  state.logger.current_session_id.set({});
  log::out("✅ Activity logger initialized\n");
  return {};
}

std::expected<std::string, std::string> start_new_session(ActivityLogger& logger, std::optional<std::string> user_id) {
  auto& state = logger.state;
  auto& session = state.logger;
  std::string id = generate_session_id(state);
  auto now = unix_seconds(state.clock.now());
  if (!now) return std::unexpected(now.error());
  // The user's sessions that a kill left open get their totals first.
  if (user_id && !user_id->empty()) close_unended_sessions(logger, *user_id);

  session.current_session_id.set(id);
  session.session_start_time.store(*now);
  session.session_start_boot_ns.store(state.clock.boot_now().time_since_epoch().count());
  session.last_log_timestamp.store(0);
  session.work_ends_at.store(0);
  session.open_interval_id.set({});
  session.interval_mark.store(tracked_seconds(state));
  log::out("🔄 Reset LAST_LOG_TIMESTAMP for new session - its first interval is measured from now\n");
  session.recent_intervals.clear();
  log::out("🚀 Started new session: {}\n", id);

  SessionSummary summary;
  summary.session_id = id;
  summary.user_id = std::move(user_id);
  summary.device_id = logger.device.get_device_id();
  summary.device_name = get_device_name(logger.env);
  summary.start_time = summary.created_at = summary.updated_at = *now;
  if (auto written = db::upsert_session_summary(state.db, state.user_state, summary); !written)
    return std::unexpected(written.error().display());
  return id;
}

std::string get_current_session_id(const AppState& state) { return state.logger.current_session_id.get(); }

std::uint64_t current_session_seconds(const AppState& state) {
  const Clock::BootTime start{std::chrono::nanoseconds{state.logger.session_start_boot_ns.load()}};
  // To the nearest second, as the intervals' whole-second stamps are: a floor
  // would cut a minute's span that really lasted 59.6 s to 59.
  const auto elapsed = std::chrono::round<std::chrono::seconds>(state.clock.boot_now() - start).count();
  return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

}  // namespace velkorin
