#include "core/logger/interval_progress.hpp"

#include "core/base/log.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/interval_close.hpp"
#include "core/logger/interval_measure.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/state/totals_mark.hpp"
#include "core/store/open_interval_store.hpp"
#include "core/time/local_date.hpp"
#include "core/time/unix_time.hpp"
#include "core/totals/daily_totals_store.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
namespace {

// To the nearest second: the recovered interval's length is whole seconds of
// tracked time, and a floor here would leave the day's row up to a second
// behind the intervals at every kill.
std::uint64_t whole_seconds(std::chrono::milliseconds ms) {
  return static_cast<std::uint64_t>(std::chrono::round<std::chrono::seconds>(ms).count());
}

// The id the open interval is written and later stored under.
std::string open_interval_id(AppState& state) {
  return state.logger.open_interval_id.with([&](std::string& id) {
    if (id.empty()) id = state.new_id();
    return id;
  });
}

// The day's counters with what they lack, as a page loaded now would show them.
void add_day_counters(AppState& state, db::IntervalProgress& progress) {
  const auto unsaved = unsaved_time(state);
  progress.day = state.current_date.get();
  progress.day_total = state.today_total_seconds.load() + whole_seconds(unsaved.work + unsaved.on_break);
  progress.day_breaks = state.today_break_seconds.load() + whole_seconds(unsaved.on_break);
}

// The owner's row of the day the work was done, raised to the counters
// written with the progress. Raising only, so doing it again changes nothing.
void raise_day_row(AppState& state, const db::IntervalProgress& p) {
  if (p.owner.user_id.empty() || p.day.empty()) return;
  const Clock::SystemTime began{std::chrono::seconds{p.interval.timestamp}};
  if (local_date_text(began, state.zone.get()) != p.day) return;  // the counters were another day's
  auto row = load_daily_totals(state.db, p.day, p.owner.user_id);
  if (!row) {
    log::err("⚠️ Failed to read the day's totals for the recovered interval: {}\n", row.error().display());
    return;
  }
  const auto total = static_cast<std::uint64_t>(row->total_seconds);
  if (p.day_total <= total) return;
  const auto breaks = std::max(p.day_breaks, static_cast<std::uint64_t>(row->break_seconds));
  if (auto saved =
          upsert_daily_totals(state.db, state.clock, p.day, p.owner.user_id, p.owner.org_id, p.day_total, breaks);
      !saved) {
    log::err("⚠️ Failed to save the day's totals of the recovered interval: {}\n", saved.error().display());
    return;
  }
  log::out("💾 Daily totals of {} raised from {}s to {}s with the interval recovered\n", p.day, total, p.day_total);
}

}  // namespace

bool write_interval_progress(ActivityLogger& logger, const std::shared_ptr<ActivityCounters>& counters) {
  auto& state = logger.state;
  const std::int64_t tracked = tracked_seconds(state) - state.logger.interval_mark.load();
  const auto counts = counters->peek();
  if (tracked <= 0 && counts == InputCounts{}) return true;
  const std::string session_id = get_current_session_id(state);
  if (session_id.empty()) return true;

  const auto now = state.clock.now();
  const auto length = static_cast<std::uint64_t>(std::max<std::int64_t>(1, tracked));
  db::IntervalProgress progress;
  progress.owner = state.user_state.context();
  auto& i = progress.interval;
  i = measure_open_interval(logger, now, length, counts);
  i.id = open_interval_id(state);
  i.session_id = session_id;
  if (!progress.owner.user_id.empty()) i.user_id = progress.owner.user_id;
  // Dated from its start, as the tail a stop saves.
  i.timestamp = i.created_at = open_interval_start(state);
  i.updated_at = unix_seconds_or_zero(now);
  assign_selection(i, state.project_state.get(), state.task_state.get());
  i.screenshot_path = state.last_screenshot_path.get();
  i.notes = std::string(kTailNote);
  add_day_counters(state, progress);
  return db::save_interval_progress(state.db, progress).has_value();
}

void forget_interval_progress(AppState& state) {
  state.logger.open_interval_id.set({});
  if (auto cleared = db::clear_interval_progress(state.db); !cleared)
    log::err("⚠️ Failed to clear the open interval's progress: {}\n", cleared.error().display());
}

void recover_open_interval(AppState& state) {
  auto progress = db::read_interval_progress(state.db);
  if (!progress) {
    log::err("⚠️ Failed to read the open interval's progress: {}\n", progress.error().display());
    return;
  }
  if (!*progress) return;
  const auto& p = **progress;
  // The row first: raising it again after a kill here changes nothing, and
  // the interval and the progress go together.
  raise_day_row(state, p);
  auto stored = db::commit_interval_progress(state.db, p);
  if (!stored) {
    log::err("⚠️ Failed to store the interval a kill left open: {}\n", stored.error().display());
    return;
  }
  if (*stored)
    log::out("♻️ Recovered the interval left open in session {}: {}s of work for user {}\n", p.interval.session_id,
             p.interval.interval_duration, p.owner.user_id.empty() ? "(none)" : p.owner.user_id);
  else log::out("ℹ️ The open interval's progress was already stored: nothing to recover\n");
}

}  // namespace velkorin
