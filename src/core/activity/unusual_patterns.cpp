#include "core/activity/unusual_patterns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkorin {
namespace {

std::uint32_t saturate_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// Three consecutive samples, each within 10 % of its neighbour, in a window
// where at least one value rises above the noise floor of 10.
bool is_consistent(const std::vector<std::uint32_t>& window) {
  if (std::all_of(window.begin(), window.end(), [](std::uint32_t v) { return v <= 10; })) return false;
  int run = 0;
  int longest = 0;
  for (std::size_t i = 1; i < window.size(); ++i) {
    const double a = window[i - 1];
    const double b = window[i];
    const bool similar = a > 5 && b > 5 && std::abs(a - b) / ((a + b) * 0.5) * 100.0 <= 10.0;
    run = similar ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest >= 2;
}

}  // namespace

void AnomalyHistory::append(const Sample& sample) {
  std::lock_guard lock(mutex_);
  samples_.push_back(sample);
  if (samples_.size() > kCapacity) samples_.pop_front();
}

std::vector<AnomalyHistory::Sample> AnomalyHistory::samples() const {
  std::lock_guard lock(mutex_);
  return {samples_.begin(), samples_.end()};
}

std::vector<std::string> detect_unusual_patterns(AnomalyHistory& history, std::uint64_t keystrokes,
                                                 std::uint64_t mouse_clicks, std::uint64_t mouse_moves) {
  history.append({saturate_u32(keystrokes), saturate_u32(mouse_clicks), saturate_u32(mouse_moves)});

  std::vector<std::string> patterns;
  if (mouse_clicks > 200) patterns.emplace_back("unusually_high_clicks");
  if (keystrokes > 500) patterns.emplace_back("unusually_high_keystrokes");
  if (mouse_clicks > 30 && mouse_moves > 0 &&
      static_cast<double>(mouse_clicks) / static_cast<double>(mouse_moves) > 3.0)
    patterns.emplace_back("high_clicks_relative_to_moves");
  if (mouse_clicks > 50 && mouse_moves < 10) patterns.emplace_back("long_period_clicks_no_moves");
  else if (mouse_clicks < 5 && mouse_moves < 10 && keystrokes > 200)
    patterns.emplace_back("long_period_keyboard_no_mouse");

  const auto samples = history.samples();
  if (samples.size() >= 3) {
    const std::size_t first = samples.size() - std::min<std::size_t>(5, samples.size());
    std::vector<std::uint32_t> clicks, keys, moves;
    for (std::size_t i = first; i < samples.size(); ++i) {
      clicks.push_back(samples[i].mouse_clicks);
      keys.push_back(samples[i].keystrokes);
      moves.push_back(samples[i].mouse_moves);
    }
    if (is_consistent(clicks)) patterns.emplace_back("unusually_consistent_clicks");
    if (is_consistent(keys)) patterns.emplace_back("unusually_consistent_keystrokes");
    if (is_consistent(moves)) patterns.emplace_back("unusually_consistent_moves");
  }

  if (mouse_clicks < 20 && keystrokes > 200) patterns.emplace_back("intensive_typing");
  if (mouse_clicks > 10 && keystrokes > 50 && mouse_moves > 30) patterns.emplace_back("balanced_activity");
  return patterns;
}

}  // namespace velkorin
