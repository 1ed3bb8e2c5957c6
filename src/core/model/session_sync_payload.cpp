#include "core/model/session_sync_payload.hpp"

namespace velkorin {

void write_value(json::Writer& w, const SessionSummaryData& s) {
  w.begin_object()
      .field("session_id", s.session_id)
      .field("user_id", s.user_id)
      .field("org_id", s.org_id)
      .field("user_email", s.user_email)
      .field("timezone", s.timezone)
      .field("regular_payout_rate", s.regular_payout_rate)
      .field("overtime_payout_rate", s.overtime_payout_rate)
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
      .end_object();
}

void write_value(json::Writer& w, const TimeTrackingPayload& t) {
  w.begin_object()
      .field("daily_project_task_times", t.daily_project_task_times)
      .field("total_project_times", t.total_project_times)
      .field("total_task_times", t.total_task_times)
      .end_object();
}

void write_value(json::Writer& w, const SessionSyncPayload& p) {
  w.begin_object()
      .field("intervals", p.intervals)
      .field("browser_events", p.browser_events)
      .field("breaks", p.breaks)
      .field("session_summary", p.session_summary)
      .field("time_tracking", p.time_tracking)
      .end_object();
}

std::string serialize_session_sync_payload(const SessionSyncPayload& payload) { return json::to_json_text(payload); }

}  // namespace velkorin
