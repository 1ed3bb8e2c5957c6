#pragma once
// Unusual input patterns of an interval, judged on its own counts and on how
// alike the last few intervals were.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace velkorin {

// The input counts of the last 10 stored intervals, oldest first. One history
// spans every logger session of the process; the logger and the tail flush
// share it.
class AnomalyHistory {
public:
  struct Sample {
    std::uint32_t keystrokes = 0;
    std::uint32_t mouse_clicks = 0;
    std::uint32_t mouse_moves = 0;
  };
  static constexpr std::size_t kCapacity = 10;

  void append(const Sample& sample);
  std::vector<Sample> samples() const;

private:
  mutable std::mutex mutex_;
  std::deque<Sample> samples_;
};

// Appends the interval's counts to `history` (so call it exactly once for each
// stored interval) and returns the names of the patterns that hold, in a fixed order.
std::vector<std::string> detect_unusual_patterns(AnomalyHistory& history, std::uint64_t keystrokes,
                                                 std::uint64_t mouse_clicks, std::uint64_t mouse_moves);

}  // namespace velkorin
