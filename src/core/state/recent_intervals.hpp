#pragma once
// The current session's closed intervals kept in memory, oldest first, for the
// statistics commands: a bounded list, so a long session never grows it.
#include <cstddef>
#include <mutex>
#include <vector>

namespace velkorin {

// Declared only: the process-wide state that holds this list stays free of the record's headers.
struct ActivityInterval;

class RecentIntervals {
public:
  static constexpr std::size_t kCapacity = 100;

  RecentIntervals();
  ~RecentIntervals();
  RecentIntervals(const RecentIntervals&) = delete;
  RecentIntervals& operator=(const RecentIntervals&) = delete;

  // Appends a copy; the oldest entry goes when the list would exceed kCapacity.
  void append(const ActivityInterval& interval);
  void clear();
  // A copy taken under the lock, so callers work on a snapshot.
  std::vector<ActivityInterval> snapshot() const;

private:
  mutable std::mutex mutex_;
  std::vector<ActivityInterval> intervals_;
};

}  // namespace velkorin
