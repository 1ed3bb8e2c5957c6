#pragma once
// What a page that reloads has not counted. The page keeps the day's clock
// and saves its totals in the day's counters now and then; a new page starts
// its clock from the counters, which lack what the page before it counted
// since its last save and what went by while the new page loaded. So every
// setting of the counters is marked, on the clock of tracked time and on the
// boot-time clock (a break's clock: a suspend on a break counts, a change of
// the wall clock does not), and the time tracked or spent on the open break
// since the mark is what a new page adds to the counters it reads.
#include "core/platform/clock.hpp"

#include <chrono>
#include <mutex>
#include <optional>

namespace velkorin {

struct AppState;

class TotalsMark {
public:
  // The counters were set at `boot`, with `tracked` of tracked time so far.
  void set(Clock::BootTime boot, std::chrono::nanoseconds tracked);
  // A run starts at `boot` with `tracked` of tracked time so far: nothing before it was tracked.
  void run_started(Clock::BootTime boot, std::chrono::nanoseconds tracked);
  // Tracked time since the mark, for `tracked` so far; none before the first mark.
  std::chrono::nanoseconds tracked_since(std::chrono::nanoseconds tracked) const;
  // Boot-clock time since the mark; none before the first mark.
  std::chrono::nanoseconds since(Clock::BootTime boot) const;

private:
  struct Mark {
    Clock::BootTime at;
    std::chrono::nanoseconds tracked;
  };
  mutable std::mutex mutex_;
  std::optional<Mark> mark_;
};

struct UnsavedTime {
  std::chrono::milliseconds work{0};
  std::chrono::milliseconds on_break{0};
};

// Marks the day's counters as set just now.
void mark_totals_set(AppState& state);
// Marks the start of a run.
void mark_run_started(AppState& state);
// The time the day's counters do not hold yet: tracked time of the run under
// way, and time on the open break, since they were last set.
UnsavedTime unsaved_time(const AppState& state);

}  // namespace velkorin
