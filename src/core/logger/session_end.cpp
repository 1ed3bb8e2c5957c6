#include "core/logger/session_end.hpp"
#include "core/base/log.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/session_summary_builder.hpp"
#include "core/logger/sessions.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/break_store.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
namespace {

SessionSummary no_session_summary(ActivityLogger& logger) {
  SessionSummary s;
  s.device_id = logger.device.get_device_id();
  s.device_name = get_device_name(logger.env);
  return s;
}

}  // namespace

std::expected<SessionSummary, std::string> end_session_and_summarize(ActivityLogger& logger,
                                                                     std::optional<std::string_view> only_session) {
  auto& state = logger.state;
  auto& session = state.logger;
  const std::string id = get_current_session_id(state);
  if (id.empty()) {
    log::out("⚠️ end_current_session called but no active session — skipping duplicate end\n");
    return no_session_summary(logger);
  }
  if (only_session && *only_session != id) {
    log::out("ℹ️ Session {} is not the one this logger run began, so it stays active\n", id);
    return no_session_summary(logger);
  }
  auto now = unix_seconds(state.clock.now());
  if (!now) return std::unexpected(now.error());
  auto intervals = db::get_intervals_for_session(state.db, id);
  if (!intervals) return std::unexpected(intervals.error().display());
  // Intervals waiting for room in the store belong to the session all the same.
  if (auto waiting = session.unstored_intervals.of_session(id); !waiting.empty()) {
    intervals->insert(intervals->end(), waiting.begin(), waiting.end());
    std::ranges::stable_sort(*intervals, {}, &ActivityInterval::timestamp);
  }

  auto breaks = get_session_breaks(state.db, id);
  if (!breaks) return std::unexpected(breaks.error().display());

  auto summary = summarize_session({.session_id = id,
                                    .now = *now,
                                    .session_start = session.session_start_time.load(),
                                    .device_id = logger.device.get_device_id(),
                                    .device_name = get_device_name(logger.env),
                                    .real_seconds = current_session_seconds(state)},
                                   *intervals, *breaks);
  if (auto written = db::upsert_session_summary(state.db, state.user_state, summary); !written)
    return std::unexpected(written.error().display());

  // Another session may have started while this one was summarised: it stays
  // current, with its own timing and history.
  const bool still_current = session.current_session_id.with([&](std::string& current) {
    if (current != id) return false;
    current.clear();
    return true;
  });
  if (!still_current) {
    log::out("✅ Ended session: {} (a newer session is already active)\n", id);
    return summary;
  }
  session.last_log_timestamp.store(0);
  log::out("🔄 Reset LAST_LOG_TIMESTAMP after session end - next session will start fresh\n");
  log::out("✅ Ended session: {}\n", id);
  session.recent_intervals.clear();
  return summary;
}

void end_logger_session(ActivityLogger& logger) {
  if (auto ended = end_session_and_summarize(logger); !ended) log::err("❌ Failed to end session: {}\n", ended.error());
}

void end_open_logger_session(ActivityLogger& logger) {
  if (!get_current_session_id(logger.state).empty()) end_logger_session(logger);
}

}  // namespace velkorin
