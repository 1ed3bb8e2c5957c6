#pragma once
// One measured interval of activity (about 60 s) and the forms it takes, all
// following the field list in interval_fields.hpp:
//
//   serialize_activity_interval(i)    compact JSON, 39 keys in list order
//   serialize_activity_intervals(v)   a JSON array of those
//   activity_interval_to_value(i)     the same entries as an nlohmann::json object
//                                     (keys sorted, for embedding in built values)
//   ActivityIntervalRow               a row of activity_intervals as read back (40 columns)
//   intervals_from_rows(rows)         rows back to records (never fails)
//   json_string_list / json_pair_list the JSON texts kept in list columns
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/write.hpp"
#include "core/model/interval_fields.hpp"

namespace velkorin {

// The note of the tail saved at a stop: it is dated by its start, every other
// interval by its end.
inline constexpr std::string_view kTailNote = "partial_interval_on_stop";

struct ActivityInterval {
  VELKORIN_INTERVAL_FIELDS(VELKORIN_RECORD_MEMBER)

  bool operator==(const ActivityInterval&) const = default;
};

// A row of activity_intervals: integers as SQLite gives them, user_id and org_id
// as text ('' when unknown), lists as the JSON text json_string_list wrote.
struct ActivityIntervalRow {
  VELKORIN_INTERVAL_FIELDS(VELKORIN_ROW_MEMBER)
};

// The columns of activity_intervals a row holds, in the row's order.
inline constexpr std::array kIntervalColumns{VELKORIN_INTERVAL_FIELDS(VELKORIN_COLUMN_NAME)};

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
