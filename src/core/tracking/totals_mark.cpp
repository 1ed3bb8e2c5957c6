#include "core/tracking/totals_mark.hpp"

#include "core/tracking/app_state.hpp"

#include <algorithm>

namespace velkorin {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

void TotalsMark::set(Clock::SteadyTime now, nanoseconds tracked) {
  std::lock_guard lock(mutex_);
  mark_ = Mark{now, tracked};
}

void TotalsMark::run_started(Clock::SteadyTime now, nanoseconds tracked) {
  std::lock_guard lock(mutex_);
  if (!mark_) mark_ = Mark{now, tracked};
  mark_->tracked = std::max(mark_->tracked, tracked);
}

nanoseconds TotalsMark::tracked_since(nanoseconds tracked) const {
  std::lock_guard lock(mutex_);
  return mark_ ? std::max(nanoseconds{0}, tracked - mark_->tracked) : nanoseconds{0};
}

nanoseconds TotalsMark::since(Clock::SteadyTime now) const {
  std::lock_guard lock(mutex_);
  return mark_ ? std::max(nanoseconds{0}, now - mark_->at) : nanoseconds{0};
}

void mark_totals_set(AppState& state) {
  const auto now = state.clock.steady_now();
  state.totals_mark.set(now, state.pause_ledger.unpaused(now));
}

void mark_run_started(AppState& state) {
  const auto now = state.clock.steady_now();
  state.totals_mark.run_started(now, state.pause_ledger.unpaused(now));
}

UnsavedTime unsaved_time(const AppState& state) {
  const auto now = state.clock.steady_now();
  UnsavedTime unsaved;
  // Tracked time stands still on a pause and a break, and counts only from the run's start.
  if (state.IS_TRACKING.load())
    unsaved.work = std::chrono::floor<milliseconds>(state.totals_mark.tracked_since(state.pause_ledger.unpaused(now)));
  if (state.breaks.BREAK_ACTIVE.load()) {
    // The break's start is dated in whole seconds of the wall clock: the part
    // since the mark is the shorter of the two, whichever came first.
    const auto wall = std::chrono::floor<milliseconds>(state.clock.now().time_since_epoch());
    const auto began = std::chrono::seconds{state.breaks.BREAK_START_TIME.load()};
    const auto on_break = std::max(milliseconds{0}, wall - began);
    unsaved.on_break = std::min(on_break, std::chrono::floor<milliseconds>(state.totals_mark.since(now)));
  }
  return unsaved;
}

}  // namespace velkorin
