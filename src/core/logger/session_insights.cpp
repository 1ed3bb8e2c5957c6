#include "core/logger/session_insights.hpp"

#include "core/json/write.hpp"
#include "core/logger/ranked_totals.hpp"
#include "core/logger/sessions.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

namespace velkorin {
namespace {

struct Means {
  double focus = 0.0;
  double productivity = 0.0;
};

// Sums in list order, divided by the number of intervals; 0.0 for none.
Means means_of(const std::vector<ActivityInterval>& intervals) {
  Means m;
  if (intervals.empty()) return m;
  for (const auto& i : intervals) {
    m.focus += i.focus_score;
    m.productivity += i.productivity_score;
  }
  m.focus /= static_cast<double>(intervals.size());
  m.productivity /= static_cast<double>(intervals.size());
  return m;
}

const char* productivity_rating(double mean) { return mean > 0.7 ? "High" : mean > 0.4 ? "Medium" : "Low"; }

const char* focus_rating(double mean) {
  return mean > 0.7 ? "Excellent" : mean > 0.5 ? "Good" : mean > 0.3 ? "Fair" : "Poor";
}

// Patterns that suggest input from a program rather than a person; of the
// known names that leaves out only "intensive_typing" and "balanced_activity".
bool is_suspicious(const std::string& pattern) {
  return pattern.starts_with("unusually_") || pattern.find("_relative_to_") != std::string::npos ||
         pattern.find("long_period_") != std::string::npos;
}

}  // namespace

std::string get_session_stats(const AppState& state) {
  const auto snapshot = state.logger.recent_intervals.snapshot();
  const auto session_id = get_current_session_id(state);
  const auto start = state.logger.session_start_time.load();
  const auto now = unix_seconds_or_zero(state.clock.now());
  std::uint64_t active = 0;
  std::uint64_t idle = 0;
  for (const auto& i : snapshot) {
    active += i.active_duration;
    idle += i.idle_duration;
  }
  const auto means = means_of(snapshot);

  json::Writer w;
  w.begin_object()
      .field("average_focus_score", means.focus)
      .field("average_productivity_score", means.productivity)
      .field("current_session_id", session_id)
      .field("focus_rating", focus_rating(means.focus))
      .field("intervals_in_memory", snapshot.size())
      .field("last_activity", state.logger.last_log_timestamp.load())
      .field("productivity_rating", productivity_rating(means.productivity))
      .field("recent_intervals", snapshot)
      .field("session_duration", now > start ? now - start : 0)
      .field("total_active_time", active)
      .field("total_idle_time", idle)
      .end_object();
  return w.take();
}

nlohmann::json generate_productivity_insights(const std::vector<ActivityInterval>& intervals) {
  const auto means = means_of(intervals);
  std::uint64_t total_active = 0;
  std::uint64_t productive = 0;
  std::uint64_t patterns = 0;
  std::uint64_t suspicious = 0;
  std::uint64_t deep_work = 0;
  RankedTotals applications;
  for (const auto& i : intervals) {
    total_active += i.active_duration;
    if (i.activity_type == "productive") productive += i.active_duration;
    for (const auto& pattern : i.unusual_patterns) {
      ++patterns;
      if (is_suspicious(pattern)) ++suspicious;
    }
    if (i.focus_score > 0.8 && i.active_duration > 900) ++deep_work;
    applications.add(i.application_name, i.active_duration);
  }
  const double ratio = total_active == 0 ? 0.0 : static_cast<double>(productive) / static_cast<double>(total_active);

  auto insights = nlohmann::json::array();
  auto recommendations = nlohmann::json::array();
  auto warnings = nlohmann::json::array();
  if (means.focus > 0.8) {
    insights.push_back("Excellent focus maintained throughout the session");
  } else if (means.focus > 0.6) {
    insights.push_back("Good focus with some room for improvement");
  } else if (means.focus > 0.4) {
    insights.push_back("Moderate focus - consider reducing distractions");
    recommendations.push_back("Try the Pomodoro technique to improve focus");
  } else {
    recommendations.push_back("Consider blocking distracting websites and applications");
    warnings.push_back("Low focus detected - high distraction levels");
  }
  if (ratio > 0.8) {
    insights.push_back("High productivity ratio - excellent work session");
  } else if (ratio > 0.6) {
    insights.push_back("Good productivity with balanced activity mix");
  } else if (ratio > 0.4) {
    recommendations.push_back("Try to focus more on productive activities");
  } else {
    recommendations.push_back("Review your task priorities and eliminate non-essential activities");
    warnings.push_back("Low productivity ratio detected");
  }
  if (suspicious > 0)
    warnings.push_back(
        fmt::format("Detected {} suspicious activity patterns that may indicate automation", suspicious));
  if (patterns > suspicious)
    insights.push_back(
        fmt::format("Detected {} activity patterns total ({} potentially suspicious)", patterns, suspicious));
  if (deep_work > 3) insights.push_back("Multiple deep work sessions detected - excellent concentration");
  else if (deep_work == 0) recommendations.push_back("Try to create longer uninterrupted work blocks for deep focus");

  auto top = nlohmann::json::array();
  for (const auto& [name, seconds] : applications.top(5)) top.push_back(nlohmann::json::array({name, seconds}));
  return {{"insights", std::move(insights)},
          {"recommendations", std::move(recommendations)},
          {"warnings", std::move(warnings)},
          {"metrics",
           {{"average_focus_score", means.focus},
            {"average_productivity_score", means.productivity},
            {"productivity_ratio", ratio},
            {"total_active_time", total_active},
            {"productive_time", productive},
            {"deep_work_sessions", deep_work},
            {"unusual_patterns", patterns},
            {"suspicious_patterns", suspicious},
            {"intervals_analyzed", intervals.size()},
            {"top_applications", std::move(top)}}}};
}

nlohmann::json get_productivity_insights(const AppState& state) {
  const auto snapshot = state.logger.recent_intervals.snapshot();
  if (snapshot.empty()) {
    return {{"insights", nlohmann::json::array({"No activity data available yet"})},
            {"recommendations", nlohmann::json::array({"Start working to generate insights"})},
            {"warnings", nlohmann::json::array()},
            {"metrics", nlohmann::json::object()}};
  }
  return generate_productivity_insights(snapshot);
}

}  // namespace velkorin
