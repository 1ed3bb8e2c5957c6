#include "core/logger/session_summary_builder.hpp"

#include "core/logger/ranked_totals.hpp"
#include "core/model/interval_span.hpp"

#include <algorithm>
#include <limits>

namespace velkorin {
namespace {

IntervalSpan span_of(const ActivityInterval& i) {
  return interval_span(static_cast<std::int64_t>(i.timestamp), static_cast<std::int64_t>(i.interval_duration), i.notes);
}

std::uint64_t seconds_or_zero(std::int64_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }

// From the start of the first interval to the end of the last; 0 without intervals.
std::uint64_t tracked_span(const std::vector<ActivityInterval>& intervals) {
  if (intervals.empty()) return 0;
  std::int64_t start = std::numeric_limits<std::int64_t>::max();
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (const auto& i : intervals) {
    const auto span = span_of(i);
    start = std::min(start, span.start);
    end = std::max(end, span.end);
  }
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

BreakSession break_session_from_record(const BreakRecord& b) {
  return {.break_type = b.break_type,
          .start_time = seconds_or_zero(b.start_time),
          .end_time = seconds_or_zero(b.end_time),
          .duration = seconds_or_zero(b.duration_seconds),
          .reason = b.reason};
}

// The session's end less its real length: a correction of the wall clock
// during the session, forward or back and as often as it came, moved the
// stamp its first summary row holds but not its length. That stamp only when
// the length is not known (a session a kill left unended).
std::uint64_t session_start(const SummaryFrame& frame) {
  if (!frame.real_seconds) return frame.session_start;
  return frame.now > *frame.real_seconds ? frame.now - *frame.real_seconds : 0;
}

}  // namespace

std::uint64_t last_recorded_moment(std::uint64_t session_start, const std::vector<ActivityInterval>& intervals,
                                   const std::vector<BreakRecord>& breaks) {
  std::uint64_t last = session_start;
  for (const auto& i : intervals) last = std::max(last, seconds_or_zero(span_of(i).end));
  for (const auto& b : breaks) last = std::max(last, seconds_or_zero(b.end_time));
  return last;
}

SessionSummary summarize_session(const SummaryFrame& frame, const std::vector<ActivityInterval>& intervals,
                                 const std::vector<BreakRecord>& breaks) {
  SessionSummary s;
  s.session_id = frame.session_id;
  s.device_id = frame.device_id;
  s.device_name = frame.device_name;
  if (!intervals.empty()) s.user_id = intervals.front().user_id;
  s.start_time = session_start(frame);
  s.end_time = frame.now;
  // The session's real length bounds what a wall-clock correction adds to the
  // span. A session an earlier run left has none, and keeps its span: its own
  // end less its start, stamped in whole seconds at other moments than its
  // intervals, can fall a second short of the work they hold.
  s.total_duration = tracked_span(intervals);
  if (frame.real_seconds) s.total_duration = std::min(s.total_duration, *frame.real_seconds);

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
  for (const auto& b : breaks) {
    s.total_break_time += seconds_or_zero(b.duration_seconds);
    s.break_sessions.push_back(break_session_from_record(b));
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
