#pragma once
// The body of one bulk upload: everything the client sends about one tracking
// session in one request, written compact with keys in declaration order.
//
//   SessionSummaryData   the summary computed from the rows being sent (27 keys;
//                        how it differs from the stored SessionSummary: model/session_summary.hpp)
//   TimeTrackingPayload  per-day, per-project and per-task totals (maps in byte order)
//   SessionSyncPayload   intervals, browser events, breaks, summary, time totals
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/write.hpp"
#include "core/model/activity_interval_data.hpp"
#include "core/model/breaks.hpp"
#include "core/model/browser_event.hpp"

namespace velkorin {

struct SessionSummaryData {
  using Ranked = std::vector<std::pair<std::string, std::int64_t>>;

  std::string session_id;
  std::optional<std::int64_t> user_id;
  std::int64_t org_id = 0;
  std::optional<std::string> user_email;
  std::string timezone;  // the local UTC offset as "+0530"
  double regular_payout_rate = 0.0;
  double overtime_payout_rate = 0.0;
  std::string device_id;
  std::string device_name;
  std::int64_t start_time = 0;
  std::optional<std::int64_t> end_time;
  std::int64_t total_duration = 0;
  std::int64_t active_time = 0;
  std::int64_t idle_time = 0;
  std::int64_t productive_time = 0;
  std::int64_t distracting_time = 0;
  std::int64_t neutral_time = 0;
  std::int64_t total_keystrokes = 0;
  std::int64_t total_mouse_clicks = 0;
  std::int64_t total_mouse_moves = 0;
  std::int64_t total_window_switches = 0;
  double average_focus_score = 0.0;
  double average_productivity_score = 0.0;
  std::int64_t intervals_count = 0;
  Ranked top_applications;  // [name, seconds], at most 10, most seconds first
  Ranked top_websites;
  std::int64_t unusual_patterns_detected = 0;

  bool operator==(const SessionSummaryData&) const = default;
};

struct TimeTrackingPayload {
  using TaskTimes = std::map<std::string, std::uint64_t>;            // task id → total
  using ProjectTaskTimes = std::map<std::string, TaskTimes>;         // project id → tasks
  std::map<std::string, ProjectTaskTimes> daily_project_task_times;  // day → projects
  std::map<std::string, std::uint64_t> total_project_times;
  ProjectTaskTimes total_task_times;

  bool operator==(const TimeTrackingPayload&) const = default;
};

struct SessionSyncPayload {
  std::vector<ActivityIntervalData> intervals;
  std::vector<BrowserEventData> browser_events;
  std::vector<BreakData> breaks;
  SessionSummaryData session_summary;
  std::optional<TimeTrackingPayload> time_tracking;  // null from the sync pass

  bool operator==(const SessionSyncPayload&) const = default;
};

void write_value(json::Writer& w, const SessionSummaryData& s);
void write_value(json::Writer& w, const TimeTrackingPayload& t);
void write_value(json::Writer& w, const SessionSyncPayload& p);

// The compact request body.
std::string serialize_session_sync_payload(const SessionSyncPayload& payload);

}  // namespace velkorin
