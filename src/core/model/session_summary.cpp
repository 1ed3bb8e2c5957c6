#include "core/model/session_summary.hpp"

namespace velkorin {

void write_value(json::Writer& w, const BreakSession& b) {
  w.begin_object()
      .field("break_type", b.break_type)
      .field("start_time", b.start_time)
      .field("end_time", b.end_time)
      .field("duration", b.duration)
      .field("reason", b.reason)
      .end_object();
}

void write_value(json::Writer& w, const SessionSummary& s) {
  w.begin_object()
      .field("session_id", s.session_id)
      .field("user_id", s.user_id)
      .field("device_id", s.device_id)
      .field("device_name", s.device_name)
      .field("start_time", s.start_time)
      .field("end_time", s.end_time)
      .field("total_duration", s.total_duration)
      .field("active_time", s.active_time)
      .field("idle_time", s.idle_time)
      .field("productive_time", s.productive_time)
      .field("distracting_time", s.distracting_time)
      .field("neutral_time", s.neutral_time)
      .field("total_break_time", s.total_break_time)
      .field("break_sessions", s.break_sessions)
      .field("total_keystrokes", s.total_keystrokes)
      .field("total_mouse_clicks", s.total_mouse_clicks)
      .field("total_mouse_moves", s.total_mouse_moves)
      .field("total_window_switches", s.total_window_switches)
      .field("average_focus_score", s.average_focus_score)
      .field("average_productivity_score", s.average_productivity_score)
      .field("intervals_count", s.intervals_count)
      .field("top_applications", s.top_applications)
      .field("top_websites", s.top_websites)
      .field("unusual_patterns_detected", s.unusual_patterns_detected)
      .field("synced_to_server", s.synced_to_server)
      .field("created_at", s.created_at)
      .field("updated_at", s.updated_at)
      .end_object();
}

std::string serialize_break_session(const BreakSession& b) { return json::to_json_text(b); }

std::string serialize_break_sessions(const std::vector<BreakSession>& list) { return json::to_json_text(list); }

std::string serialize_session_summary(const SessionSummary& s) { return json::to_json_text(s); }

BreakSession break_session_from_interval(const ActivityInterval& interval) {
  return BreakSession{
      .break_type = interval.category.empty() ? "Unknown" : interval.category,
      .start_time = interval.timestamp,
      .end_time = interval.timestamp + interval.interval_duration,
      .duration = interval.interval_duration,
      .reason = interval.notes,
  };
}

}  // namespace velkorin
