#pragma once
// The open interval's progress: one row, replaced every few seconds while an
// interval is open, so that a program killed mid-interval loses only the
// seconds since the last write. The row holds the interval so far in the
// columns of an interval's row (owner and organisation included) and the
// day's counters as they stood at the write.
#include "core/model/activity_interval.hpp"
#include "core/model/user_state.hpp"
#include "core/store/db.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velkorin::db {

struct IntervalProgress {
  ActivityInterval interval;
  // Whose work it is: the interval's user (else this one) and organisation.
  UserContext owner;
  // The local date the day's counters belong to ('' for none), and the
  // counters with what they lacked at the write.
  std::string day;
  std::uint64_t day_total = 0;
  std::uint64_t day_breaks = 0;
};

// Replaces the progress row (the store keeps one at most).
DbResult<void> save_interval_progress(const PoolSlot& slot, const IntervalProgress& progress);

// The progress row, if there is one.
DbResult<std::optional<IntervalProgress>> read_interval_progress(const PoolSlot& slot);

// In one transaction: stores `progress`'s interval for its owner (unless its
// id is stored already) and deletes the progress row, so a kill in between
// leaves both or neither. True when the interval was stored anew.
DbResult<bool> commit_interval_progress(const PoolSlot& slot, const IntervalProgress& progress);

// Deletes the progress row: its interval was closed and stored.
DbResult<void> clear_interval_progress(const PoolSlot& slot);

}  // namespace velkorin::db
