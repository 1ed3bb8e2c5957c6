#include "core/logger/session_summary_builder.hpp"

#include "core/logger/ranked_totals.hpp"

namespace velkorin {

SessionSummary summarize_session(const SummaryFrame& frame, const std::vector<ActivityInterval>& intervals) {
  SessionSummary s;
  s.session_id = frame.session_id;
  s.device_id = frame.device_id;
  s.device_name = frame.device_name;
  // The session's own start: a closed interval is dated by its end, so the
  // first one's timestamp would leave that interval out of the duration.
  s.start_time = frame.session_start;
  if (!intervals.empty()) s.user_id = intervals.front().user_id;
  s.end_time = frame.now;
  s.total_duration = frame.now > s.start_time ? frame.now - s.start_time : 0;

  RankedTotals applications;
  RankedTotals websites;
  std::uint64_t work_intervals = 0;
  double focus_sum = 0.0;
  double productivity_sum = 0.0;
  for (const auto& i : intervals) {
    if (!i.unusual_patterns.empty()) ++s.unusual_patterns_detected;
    if (i.activity_type == "break") {
      s.total_break_time += i.interval_duration;
      s.break_sessions.push_back(break_session_from_interval(i));
      continue;
    }
    ++work_intervals;
    s.active_time += i.active_duration;
    s.idle_time += i.idle_duration;
    if (i.activity_type == "productive") s.productive_time += i.active_duration;
    else if (i.activity_type == "distracting") s.distracting_time += i.active_duration;
    else if (i.activity_type == "neutral") s.neutral_time += i.active_duration;
    s.total_keystrokes += i.keystrokes;
    s.total_mouse_clicks += i.mouse_clicks;
    s.total_mouse_moves += i.mouse_moves;
    s.total_window_switches += i.window_switches;
    focus_sum += i.focus_score;
    productivity_sum += i.productivity_score;
    applications.add(i.application_name, i.active_duration);
    if (i.domain && !i.domain->empty()) websites.add(*i.domain, i.active_duration);
  }
  if (work_intervals > 0) {
    s.average_focus_score = focus_sum / static_cast<double>(work_intervals);
    s.average_productivity_score = productivity_sum / static_cast<double>(work_intervals);
  }
  s.intervals_count = static_cast<std::uint32_t>(intervals.size());
  s.top_applications = applications.top(10);
  s.top_websites = websites.top(10);
  s.created_at = s.start_time;
  s.updated_at = frame.now;
  return s;
}

}  // namespace velkorin
