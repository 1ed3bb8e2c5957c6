#pragma once
// One measured interval of activity (about 60 s) and the forms it takes:
//
//   serialize_activity_interval(i)    compact JSON, 39 keys in declaration order
//   serialize_activity_intervals(v)   a JSON array of those
//   activity_interval_to_value(i)     the same entries as an nlohmann::json object
//                                     (keys sorted, for embedding in built values)
//   ActivityIntervalRow               a row of activity_intervals as read back (40 columns)
//   intervals_from_rows(rows)         rows back to records (never fails)
//   json_string_list / json_pair_list the JSON texts kept in list columns
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/write.hpp"

namespace velkorin {

// The note of the tail saved at a stop: it is dated by its start, every other
// interval by its end.
inline constexpr std::string_view kTailNote = "partial_interval_on_stop";

struct ActivityInterval {
  std::string id;
  std::string session_id;
  std::optional<std::string> user_id;  // the user's numeric id as text
  std::string device_id;
  std::uint64_t timestamp = 0;  // Unix seconds
  std::string local_timestamp;  // RFC 3339, local time
  std::string utc_timestamp;    // RFC 3339, UTC
  std::string timezone;         // the UTC offset as text
  std::string application_name;
  std::string window_title;
  std::optional<std::string> page_title;
  std::optional<std::string> url;
  std::optional<std::string> domain;
  std::optional<std::string> url_path;
  std::string activity_type;  // "productive", "neutral", "distracting"; "break" for a break
  std::string category;
  std::uint64_t interval_duration = 0;
  std::uint64_t active_duration = 0;
  std::uint64_t idle_duration = 0;
  std::uint32_t keystrokes = 0;
  std::uint32_t mouse_clicks = 0;
  std::uint32_t mouse_moves = 0;
  std::uint32_t window_switches = 0;
  double focus_score = 0.0;
  double productivity_score = 0.0;
  double distraction_level = 0.0;
  std::optional<std::uint64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::uint64_t> task_id;
  std::optional<std::string> task_name;
  std::optional<std::string> screenshot_path;
  std::vector<std::string> unusual_patterns;
  std::vector<std::string> tags;
  std::optional<std::string> notes;
  bool synced_to_server = false;
  std::uint32_t sync_attempts = 0;
  std::optional<std::uint64_t> last_sync_attempt;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;

  bool operator==(const ActivityInterval&) const = default;
};

// A row of activity_intervals: integers as SQLite gives them, user_id and org_id
// as text ('' when unknown), lists as the JSON text json_string_list wrote.
struct ActivityIntervalRow {
  std::string id;
  std::string session_id;
  std::string user_id;
  std::string org_id;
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
  std::string unusual_patterns;
  std::string tags;
  std::optional<std::string> notes;
  std::int64_t synced_to_server = 0;
  std::int64_t sync_attempts = 0;
  std::optional<std::int64_t> last_sync_attempt;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

void write_value(json::Writer& w, const ActivityInterval& interval);
std::string serialize_activity_interval(const ActivityInterval& interval);
std::string serialize_activity_intervals(const std::vector<ActivityInterval>& intervals);
nlohmann::json activity_interval_to_value(const ActivityInterval& interval);

// Rows back to records: '' user_id becomes none, list columns that are not a JSON
// array of strings become empty lists, and integers take the record's width
// bit for bit (counts keep their low 32 bits).
std::vector<ActivityInterval> intervals_from_rows(std::vector<ActivityIntervalRow> rows);
ActivityInterval interval_from_row(ActivityIntervalRow&& row);
struct ActivityIntervalData;
// The exchange form as a stored interval: counts keep their low 32 bits,
// created_at and updated_at are now, unsynced.
ActivityInterval interval_from_data(const ActivityIntervalData& data, std::uint64_t now);
// A list column's JSON text back to the list; text that is not a JSON array of strings gives [].
std::vector<std::string> string_list_from_column(std::string_view text);

// ["unusually_high_clicks","intensive_typing"]; [] when empty.
std::string json_string_list(const std::vector<std::string>& list);
// [["Unknown",120],["chrome",45]]; [] when empty.
std::string json_pair_list(const std::vector<std::pair<std::string, std::uint64_t>>& list);

}  // namespace velkorin
