#pragma once
// The three per-interval scores. All arithmetic is in double, step by step in a
// fixed order: stored scores are compared exactly, so the last bits matter.
#include <cstdint>
#include <string_view>

namespace velkorin {

double calculate_focus_score(std::string_view activity_type, std::uint64_t keystrokes, std::uint64_t mouse_clicks,
                             std::uint32_t window_switches);
double calculate_productivity_score(double focus_score, std::string_view activity_type,
                                    std::uint64_t active_duration_seconds);
// Switches per minute over the interval raise the level; at most 1, no lower bound.
double calculate_distraction_level(std::string_view activity_type, std::uint32_t window_switches,
                                   std::uint64_t interval_duration_seconds);

}  // namespace velkorin
