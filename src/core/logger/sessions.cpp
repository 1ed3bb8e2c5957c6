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
  state.logger.SESSION_START_TIME.store(*now);
  state.logger.CURRENT_SESSION_ID.set({});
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

  session.CURRENT_SESSION_ID.set(id);
  session.SESSION_START_TIME.store(*now);
  session.SESSION_START_BOOT_NS.store(state.clock.boot_now().time_since_epoch().count());
  session.LAST_LOG_TIMESTAMP.store(0);
  session.WORK_ENDS_AT.store(0);
  session.OPEN_INTERVAL_ID.set({});
  session.INTERVAL_MARK.store(tracked_seconds(state));
  log::out("🔄 Reset LAST_LOG_TIMESTAMP for new session - its first interval is measured from now\n");
  session.RECENT_INTERVALS.clear();
  log::out("🚀 Started new session: {}\n", id);

  SessionSummary summary;
  summary.session_id = id;
  summary.user_id = std::move(user_id);
  summary.device_id = logger.device.get_device_id();
  summary.device_name = get_device_name(logger.env);
  summary.start_time = summary.created_at = summary.updated_at = *now;
  if (auto written = db::upsert_session_summary(state.db, state.USER_STATE, summary); !written)
    return std::unexpected(written.error().display());
  return id;
}

std::string get_current_session_id(const AppState& state) { return state.logger.CURRENT_SESSION_ID.get(); }

std::uint64_t current_session_seconds(const AppState& state) {
  const Clock::BootTime start{std::chrono::nanoseconds{state.logger.SESSION_START_BOOT_NS.load()}};
  const auto elapsed = std::chrono::floor<std::chrono::seconds>(state.clock.boot_now() - start).count();
  return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

}  // namespace velkorin
