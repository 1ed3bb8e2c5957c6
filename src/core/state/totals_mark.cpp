#include "core/state/totals_mark.hpp"

#include "core/state/app_state.hpp"

#include <algorithm>

namespace velkorin {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

void TotalsMark::set(Clock::BootTime boot, nanoseconds tracked) {
  std::lock_guard lock(mutex_);
  mark_ = Mark{boot, tracked};
}

void TotalsMark::run_started(Clock::BootTime boot, nanoseconds tracked) {
  std::lock_guard lock(mutex_);
  if (!mark_) mark_ = Mark{boot, tracked};
  mark_->tracked = std::max(mark_->tracked, tracked);
}

nanoseconds TotalsMark::tracked_since(nanoseconds tracked) const {
  std::lock_guard lock(mutex_);
  return mark_ ? std::max(nanoseconds{0}, tracked - mark_->tracked) : nanoseconds{0};
}

nanoseconds TotalsMark::since(Clock::BootTime boot) const {
  std::lock_guard lock(mutex_);
  return mark_ ? std::max(nanoseconds{0}, boot - mark_->at) : nanoseconds{0};
}

void mark_totals_set(AppState& state) {
  state.totals_mark.set(state.clock.boot_now(), state.pause_ledger.unpaused(state.clock.steady_now()));
}

void mark_run_started(AppState& state) {
  state.totals_mark.run_started(state.clock.boot_now(), state.pause_ledger.unpaused(state.clock.steady_now()));
}

UnsavedTime unsaved_time(const AppState& state) {
  const auto now = state.clock.steady_now();
  UnsavedTime unsaved;
  // Tracked time stands still on a pause and a break, and counts only from the run's start.
  if (state.is_tracking.load())
    unsaved.work = std::chrono::floor<milliseconds>(state.totals_mark.tracked_since(state.pause_ledger.unpaused(now)));
  if (state.breaks.break_active.load()) {
    // On the break's own clock: the part since the mark is the shorter of the
    // two, whichever came first.
    const auto boot = state.clock.boot_now();
    const Clock::BootTime began{nanoseconds{state.breaks.break_start_boot_ns.load()}};
    const auto on_break = std::max(nanoseconds{0}, boot - began);
    unsaved.on_break = std::chrono::floor<milliseconds>(std::min(on_break, state.totals_mark.since(boot)));
  }
  return unsaved;
}

}  // namespace velkorin
