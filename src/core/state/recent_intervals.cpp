#include "core/state/recent_intervals.hpp"

#include "core/model/activity_interval.hpp"

namespace velkorin {

RecentIntervals::RecentIntervals() = default;
RecentIntervals::~RecentIntervals() = default;

void RecentIntervals::append(const ActivityInterval& interval) {
  std::lock_guard lock(mutex_);
  if (intervals_.size() == kCapacity) intervals_.erase(intervals_.begin());
  intervals_.push_back(interval);
}

void RecentIntervals::clear() {
  std::lock_guard lock(mutex_);
  intervals_.clear();
}

std::vector<ActivityInterval> RecentIntervals::snapshot() const {
  std::lock_guard lock(mutex_);
  return intervals_;
}

}  // namespace velkorin
