#include "core/logger/interval_close.hpp"
#include "core/base/log.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/interval_measure.hpp"
#include "core/logger/interval_store.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace velkorin {

std::uint64_t take_interval_length(AppState& state, std::optional<std::int64_t> until) {
  const std::int64_t now = until.value_or(tracked_seconds(state));
  const std::int64_t from = state.logger.INTERVAL_MARK.exchange(now);
  return static_cast<std::uint64_t>(std::max<std::int64_t>(1, now - from));
}

std::string take_interval_id(AppState& state) {
  std::string id = state.logger.OPEN_INTERVAL_ID.with([](std::string& open) { return std::exchange(open, {}); });
  if (id.empty()) id = state.CURRENT_INTERVAL_ID.get_or_create_interval_id(true);
  state.CURRENT_INTERVAL_ID.set_current_interval_id(id);
  return id;
}

std::uint64_t open_interval_start(const AppState& state) {
  const std::uint64_t last = state.logger.LAST_LOG_TIMESTAMP.load();
  return last != 0 ? last : state.logger.SESSION_START_TIME.load();
}

void close_interval(ActivityLogger& logger, AppHandle& app, const std::shared_ptr<ActivityCounters>& counters,
                    std::optional<WorkEnd> ended) {
  auto& state = logger.state;
  auto& session = state.logger;
  const auto project = state.project_state.get();
  const auto task = state.task_state.get();
  session.CURRENT_FLUSH_CTX.with([&](std::optional<FlushContext>& context) {
    if (context && context->counters == counters) {
      context->project = project;
      context->task = task;
    }
  });
  auto screenshot_path = state.LAST_SCREENSHOT_PATH.with([](auto& path) { return std::exchange(path, std::nullopt); });

  const auto now_time = state.clock.now();
  const auto now = unix_seconds(now_time);
  if (!now) {
    // The counts and the timing stay, so the next close covers this span.
    log::err("❌ Failed to log activity: {}\n", now.error());
    return;
  }
  std::optional<std::string> user_id;
  if (auto user = state.USER_STATE.copy()) user_id = std::move(user->id);

  const auto counts = counters->take();
  // The wall clock only dates the interval; its length is tracked time.
  const std::uint64_t end = ended ? ended->at : *now;
  // A pause or break that ended before this close already dated the next interval from its end.
  session.LAST_LOG_TIMESTAMP.store(ended ? std::max(end, session.LAST_LOG_TIMESTAMP.load()) : end);
  const std::uint64_t length = take_interval_length(state, ended ? ended->tracked : std::nullopt);

  const auto end_time = ended ? Clock::SystemTime{std::chrono::seconds{end}} : now_time;
  auto interval = measure_interval(logger, end_time, length, counts);
  interval.id = take_interval_id(state);
  interval.session_id = get_current_session_id(state);
  interval.user_id = std::move(user_id);
  interval.timestamp = interval.created_at = end;
  interval.updated_at = *now;
  assign_selection(interval, project, task);
  interval.screenshot_path = std::move(screenshot_path);

  const auto stored = store_interval(state, interval);
  if (stored.refused) {
    log::err("❌ Failed to log activity: {} ({} intervals kept in memory until the store takes them)\n",
             stored.refused->display(), stored.kept);
    return;
  }
  log::out("📊 Activity logged: {} ({}) - {}s active, focus: {:.2f}\n", log::escape_controls(interval.application_name),
           interval.activity_type, interval.active_duration, interval.focus_score);
  // The shell queues the event for its main loop, so the run never waits for
  // the page; an event that cannot be sent is dropped (the row is stored).
  (void)app.emit("activity-logged", serialize_activity_interval(interval));
}

}  // namespace velkorin
