#pragma once
// The open interval's progress on disk, so that a kill loses only the seconds
// since the last write: the logger run writes the interval so far every few
// seconds (one row, replaced), and the next start stores what a kill left as
// the session's tail, dated from its start as a stop's tail is, for the user
// whose work it was. The day's counters as they stood at the write come back
// with it, so the day's row and the intervals agree after the restart.
#include "core/activity/activity_counters.hpp"

#include <memory>

namespace velkorin {

class ActivityLogger;
struct AppState;

// Writes the open interval so far with the run's `counters` (untouched) and
// the day's counters. Nothing is written while no interval holds tracked time
// or input. False when the store refused the write.
bool write_interval_progress(ActivityLogger& logger, const std::shared_ptr<ActivityCounters>& counters);

// The progress is no longer needed: its interval was stored whole.
void forget_interval_progress(AppState& state);

// At start-up, before the day's totals are loaded: stores the interval a kill
// left open, once, and raises its day's row to the counters written with it
// when the row holds less. Failures are printed; the progress then stays for
// the next start.
void recover_open_interval(AppState& state);

}  // namespace velkorin
