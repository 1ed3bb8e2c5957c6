#include "core/state/unstored_intervals.hpp"

#include "core/model/activity_interval.hpp"

namespace velkorin {

UnstoredWrite::UnstoredWrite() = default;
UnstoredWrite::~UnstoredWrite() = default;
UnstoredWrite::UnstoredWrite(UnstoredWrite&&) noexcept = default;

UnstoredIntervals::UnstoredIntervals() = default;
UnstoredIntervals::~UnstoredIntervals() = default;

UnstoredWrite UnstoredIntervals::write_all(const ActivityInterval* next, const Write& write) {
  std::lock_guard lock(mutex_);
  if (next != nullptr) intervals_.push_back(*next);
  UnstoredWrite outcome;
  std::size_t done = 0;
  for (; done < intervals_.size(); ++done) {
    if (auto stored = write(intervals_[done]); !stored) {
      outcome.refused = std::move(stored.error());
      break;
    }
  }
  outcome.written.assign(std::make_move_iterator(intervals_.begin()),
                         std::make_move_iterator(intervals_.begin() + static_cast<std::ptrdiff_t>(done)));
  intervals_.erase(intervals_.begin(), intervals_.begin() + static_cast<std::ptrdiff_t>(done));
  if (intervals_.size() > kCapacity) {
    outcome.dropped = intervals_.size() - kCapacity;
    intervals_.erase(intervals_.begin(), intervals_.begin() + static_cast<std::ptrdiff_t>(outcome.dropped));
  }
  outcome.kept = intervals_.size();
  return outcome;
}

std::vector<ActivityInterval> UnstoredIntervals::of_session(const std::string& session_id) const {
  std::lock_guard lock(mutex_);
  std::vector<ActivityInterval> found;
  for (const auto& i : intervals_)
    if (i.session_id == session_id) found.push_back(i);
  return found;
}

std::size_t UnstoredIntervals::size() const {
  std::lock_guard lock(mutex_);
  return intervals_.size();
}

}  // namespace velkorin
