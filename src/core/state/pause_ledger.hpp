#pragma once
// Monotonic time with every paused span (a pause or a break) taken out.
// Interval lengths are differences of it, so neither a pause nor a break is
// ever part of an interval, and a wall clock that jumps changes no length.
#include "core/base/wake_signal.hpp"
#include "core/platform/clock.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace velkorin {

class PauseLedger {
public:
  // Pauses or resumes at `now` and sets `flag` to match, both under one lock
  // so the flag and the ledger never disagree. Pausing twice, or resuming
  // while not paused, changes nothing but the flag.
  void set(bool paused, Clock::SteadyTime now, std::atomic<bool>& flag);
  // The time since the monotonic clock's epoch less every paused span up to
  // `now` (an open one included): it stands still while paused.
  std::chrono::nanoseconds unpaused(Clock::SteadyTime now) const;

  // Notified whenever a pause begins or ends, so a thread waiting for the
  // unpaused time to reach a mark sleeps through a pause and wakes at its end.
  WakeSignal changed;

private:
  mutable std::mutex mutex_;
  std::optional<Clock::SteadyTime> paused_since_;
  std::chrono::nanoseconds paused_{0};
};

}  // namespace velkorin
