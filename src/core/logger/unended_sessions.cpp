#include "core/logger/unended_sessions.hpp"

#include "core/base/log.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/session_summary_builder.hpp"
#include "core/logger/sessions.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/break_store.hpp"

#include <expected>
#include <string>

namespace velkorin {
namespace {

std::expected<void, std::string> close_session(ActivityLogger& logger, const db::UnendedSession& session) {
  auto& state = logger.state;
  auto intervals = db::get_intervals_for_session(state.db, session.session_id);
  if (!intervals) return std::unexpected(intervals.error().display());
  auto breaks = get_session_breaks(state.db, session.session_id);
  if (!breaks) return std::unexpected(breaks.error().display());
  const auto summary = summarize_session({.session_id = session.session_id,
                                          .now = last_recorded_moment(session.start_time, *intervals, *breaks),
                                          .session_start = session.start_time,
                                          .device_id = logger.device.get_device_id(),
                                          .device_name = get_device_name(logger.env),
                                          // An earlier run's clock readings are gone with it.
                                          .real_seconds = std::nullopt},
                                         *intervals, *breaks);
  if (auto written = db::upsert_session_summary(state.db, state.user_state, summary); !written)
    return std::unexpected(written.error().display());
  log::out("🔚 Closed the unended session {} from its {} stored intervals ({}s tracked)\n", session.session_id,
           summary.intervals_count, summary.total_duration);
  return {};
}

}  // namespace

std::uint64_t close_unended_sessions(ActivityLogger& logger, std::string_view user_id) {
  auto sessions = db::get_unended_sessions(logger.state.db, user_id);
  if (!sessions) {
    log::err("⚠️ Failed to read unended sessions: {}\n", sessions.error().display());
    return 0;
  }
  const std::string current = get_current_session_id(logger.state);
  std::uint64_t closed = 0;
  for (const auto& session : *sessions) {
    if (session.session_id == current) continue;
    if (auto done = close_session(logger, session); done) ++closed;
    else log::err("⚠️ Failed to close the unended session {}: {}\n", session.session_id, done.error());
  }
  return closed;
}

}  // namespace velkorin
