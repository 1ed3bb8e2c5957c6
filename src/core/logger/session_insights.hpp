#pragma once
// What the page can read about the current session from memory alone: its
// statistics and ratings, and texts of insights, recommendations and warnings
// with the metrics behind them. Both work on a snapshot of recent_intervals.
#include "core/model/activity_interval.hpp"
#include "core/state/app_state.hpp"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin {

// The statistics object as JSON text (keys ascending; the intervals in their
// own record form).
std::string get_session_stats(const AppState& state);

// The insights of a non-empty list of intervals: "insights",
// "recommendations", "warnings" and "metrics".
nlohmann::json generate_productivity_insights(const std::vector<ActivityInterval>& intervals);

// The insights of the session's intervals in memory, or the fixed answer when there are none.
nlohmann::json get_productivity_insights(const AppState& state);

}  // namespace velkorin
