#include "core/activity/scores.hpp"

#include <algorithm>

namespace velkorin {
namespace {

struct TypeConstants {
  double focus_base;
  double productivity_weight;
  double distraction_base;
};

TypeConstants constants_for(std::string_view activity_type) {
  if (activity_type == "productive") return {0.8, 0.8, 0.1};
  if (activity_type == "neutral") return {0.5, 0.4, 0.3};
  // 0.5 - 0.4 in double is 0.09999999999999998, and stored scores carry exactly that.
  if (activity_type == "distracting") return {0.5 - 0.4, 0.1, 0.8};
  return {0.4, 0.3, 0.4};
}

double clamp_unit(double value) { return std::min(1.0, std::max(0.0, value)); }

}  // namespace

double calculate_focus_score(std::string_view activity_type, std::uint64_t keystrokes, std::uint64_t mouse_clicks,
                             std::uint32_t window_switches) {
  double score = constants_for(activity_type).focus_base;
  if (keystrokes > 50) score += 0.2;
  if (keystrokes > 200) score += 0.1;
  if (mouse_clicks > 20) score += 0.1;
  if (window_switches > 5) score += -0.2;
  if (window_switches > 10) score += -0.3;
  return clamp_unit(score);
}

double calculate_productivity_score(double focus_score, std::string_view activity_type,
                                    std::uint64_t active_duration_seconds) {
  double score = (focus_score + constants_for(activity_type).productivity_weight) * 0.5;
  if (active_duration_seconds > 1800) score += 0.1;
  if (active_duration_seconds > 3600) score += 0.1;
  return clamp_unit(score);
}

double calculate_distraction_level(std::string_view activity_type, std::uint32_t window_switches,
                                   std::uint64_t interval_duration_seconds) {
  const double rate = interval_duration_seconds == 0 ? 0.0
                                                     : static_cast<double>(window_switches) * 60.0 /
                                                           static_cast<double>(interval_duration_seconds);
  double level = constants_for(activity_type).distraction_base;
  if (rate > 2.0) level += 0.3;
  if (rate > 5.0) level += 0.2;
  return std::min(1.0, level);
}

}  // namespace velkorin
