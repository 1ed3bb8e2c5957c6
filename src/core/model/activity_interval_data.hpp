#pragma once
// The exchange form of an interval: the 34 fields it shares with
// ActivityInterval (interval_fields.hpp), every integer signed 64-bit and the
// user id a number. Read from the argument "interval" of store_activity_data;
// written into the sync upload body.
//
//   deserialize_activity_interval_data(value)  object (by key) or 34-element array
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
  VELKORIN_INTERVAL_FIELDS(VELKORIN_EXCHANGE_MEMBER)

  bool operator==(const ActivityIntervalData&) const = default;
};

json::Status read_value(const json::Value& v, ActivityIntervalData& out);
void write_value(json::Writer& w, const ActivityIntervalData& data);

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const json::Value& v);
std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const nlohmann::json& v);

// A user id that is not decimal text within the signed 64-bit range becomes none;
// unsigned values keep their bits.
std::vector<ActivityIntervalData> intervals_to_payload(std::vector<ActivityInterval> intervals);

}  // namespace velkorin
