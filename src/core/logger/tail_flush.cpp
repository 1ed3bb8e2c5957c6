#include "core/logger/tail_flush.hpp"
#include "core/base/log.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/interval_close.hpp"
#include "core/logger/interval_measure.hpp"
#include "core/logger/interval_store.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {

void force_flush(ActivityLogger& logger) {
  auto& state = logger.state;
  auto& session = state.logger;
  const std::uint64_t ends_at = session.WORK_ENDS_AT.exchange(0);
  std::uint64_t start = session.LAST_LOG_TIMESTAMP.load();
  if (start == 0) {
    start = session.SESSION_START_TIME.load();
    log::out("ℹ️  force_flush: no tick fired yet, using SESSION_START_TIME as interval start\n");
  }
  if (start == 0) {
    log::out("ℹ️  force_flush: no session in progress, skipping\n");
    return;
  }
  const auto now_time = state.clock.now();
  const auto now = unix_seconds_or_zero(now_time);
  // Dated when its work was done: up to now, or up to the start of a break
  // that came before the run could close it.
  const auto end_time = ends_at == 0 ? now_time : Clock::SystemTime{std::chrono::seconds{std::max(ends_at, start)}};
  // Tracked time since the last close: pauses and breaks are not in it.
  const std::int64_t tracked_now = tracked_seconds(state);
  const std::int64_t tracked_from = session.INTERVAL_MARK.load();
  const std::int64_t tracked = std::max<std::int64_t>(0, tracked_now - tracked_from);
  const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(1, tracked));
  log::out("🔚 force_flush: flushing partial tail interval of {}s\n", length);

  // The counters are taken under the flush context's lock, as the logger's
  // close takes them under its own order: context first, then counters.
  std::optional<FlushContext> taken;
  InputCounts counts;
  session.CURRENT_FLUSH_CTX.with([&](std::optional<FlushContext>& context) {
    if (!context) return;
    counts = context->counters->take();
    taken = FlushContext{context->project, context->task, nullptr};
  });
  if (!taken) {
    log::out("ℹ️  force_flush: no flush context set, skipping\n");
    return;
  }
  const std::string session_id = get_current_session_id(state);
  if (session_id.empty()) {
    log::out("⚠️ force_flush: no active session ID, skipping save\n");
    return;
  }

  if (tracked == 0 && counts == InputCounts{}) {
    // Nothing was tracked since the last close (a stop right after it, or
    // while paused): no second is made up.
    log::out("ℹ️  force_flush: nothing tracked since the last close, skipping\n");
    session.LAST_LOG_TIMESTAMP.store(0);
    return;
  }

  auto interval = measure_interval(logger, end_time, length, counts);
  if (auto user = state.USER_STATE.context(); !user.user_id.empty()) interval.user_id = user.user_id;
  interval.id = take_interval_id(state);
  interval.session_id = session_id;
  interval.timestamp = interval.created_at = start;
  interval.updated_at = now;
  assign_selection(interval, taken->project, taken->task);
  interval.notes = std::string(kTailNote);

  session.INTERVAL_MARK.store(tracked_now);
  if (auto stored = store_interval(state, interval); stored.refused) {
    log::err("⚠️ force_flush: failed to save partial interval: {}\n", stored.refused->display());
    // Kept for the next store that succeeds; the history shows it meanwhile.
    session.RECENT_INTERVALS.append(interval);
  } else {
    log::out("✅ force_flush: partial interval saved ({}s)\n", length);
  }
  session.LAST_LOG_TIMESTAMP.store(0);
  log::out("🔄 force_flush: LAST_LOG_TIMESTAMP reset after flush\n");
}

}  // namespace velkorin
