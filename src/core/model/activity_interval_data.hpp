#pragma once
// The exchange form of an interval: the first 34 fields of ActivityInterval with
// every integer signed 64-bit and the user id a number. Read from the argument
// "interval" of store_activity_data; written into the sync upload body.
//
//   deserialize_activity_interval_data(value)  object (by key) or 34-element array
//   serialize_activity_interval_data(w, data)  appends one object to a writer
//   intervals_to_payload(intervals)            records to exchange form (never fails)
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"
#include "core/json/write.hpp"
#include "core/model/activity_interval.hpp"

namespace velkorin {

struct ActivityIntervalData {
  std::string id;
  std::string session_id;
  std::optional<std::int64_t> user_id;
  std::string device_id;
  std::int64_t timestamp = 0;
  std::string local_timestamp;
  std::string utc_timestamp;
  std::string timezone;
  std::string application_name;
  std::string window_title;
  std::optional<std::string> page_title;
  std::optional<std::string> url;
  std::optional<std::string> domain;
  std::optional<std::string> url_path;
  std::string activity_type;
  std::string category;
  std::int64_t interval_duration = 0;
  std::int64_t active_duration = 0;
  std::int64_t idle_duration = 0;
  std::int64_t keystrokes = 0;
  std::int64_t mouse_clicks = 0;
  std::int64_t mouse_moves = 0;
  std::int64_t window_switches = 0;
  double focus_score = 0.0;
  double productivity_score = 0.0;
  double distraction_level = 0.0;
  std::optional<std::int64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::int64_t> task_id;
  std::optional<std::string> task_name;
  std::optional<std::string> screenshot_path;
  std::vector<std::string> unusual_patterns;
  std::vector<std::string> tags;
  std::optional<std::string> notes;

  bool operator==(const ActivityIntervalData&) const = default;
};

json::Status read_value(const json::Value& v, ActivityIntervalData& out);
void write_value(json::Writer& w, const ActivityIntervalData& data);

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const json::Value& v);
std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const nlohmann::json& v);
void serialize_activity_interval_data(json::Writer& w, const ActivityIntervalData& data);

// A user id that is not decimal text within the signed 64-bit range becomes none;
// unsigned values keep their bits.
std::vector<ActivityIntervalData> intervals_to_payload(std::vector<ActivityInterval> intervals);

}  // namespace velkorin
