#include "core/model/activity_interval_data.hpp"

#include "core/model/decimal.hpp"

namespace velkorin {

json::Status read_value(const json::Value& v, ActivityIntervalData& out) {
  using D = ActivityIntervalData;
#define VELKORIN_READ_FIELD(name, kind, forms) VELKORIN_IN_EXCHANGE(forms, json::field<&D::name>(#name), )
  static constexpr std::array fields{VELKORIN_INTERVAL_FIELDS(VELKORIN_READ_FIELD)};
#undef VELKORIN_READ_FIELD
  return json::read_record(v, out, "ActivityIntervalData", fields);
}

void write_value(json::Writer& w, const ActivityIntervalData& data) {
  w.begin_object();
#define VELKORIN_WRITE_FIELD(name, kind, forms) VELKORIN_IN_EXCHANGE(forms, w.field(#name, data.name);)
  VELKORIN_INTERVAL_FIELDS(VELKORIN_WRITE_FIELD)
#undef VELKORIN_WRITE_FIELD
  w.end_object();
}

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const json::Value& v) {
  return json::read_as<ActivityIntervalData>(v);
}

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const nlohmann::json& v) {
  return json::read_as<ActivityIntervalData>(v);
}

std::vector<ActivityIntervalData> intervals_to_payload(std::vector<ActivityInterval> intervals) {
  std::vector<ActivityIntervalData> out;
  out.reserve(intervals.size());
  for (auto& i : intervals) {
    auto& d = out.emplace_back();
#define VELKORIN_TO_DATA(name, kind, forms) \
  VELKORIN_IN_EXCHANGE(forms, field_kind::convert<field_kind::kind>(std::move(i.name), d.name);)
    VELKORIN_INTERVAL_FIELDS(VELKORIN_TO_DATA)
#undef VELKORIN_TO_DATA
  }
  return out;
}

void field_kind::UserId::convert(const std::optional<std::string>& id, std::optional<std::int64_t>& out) {
  if (id) out = parse_decimal_i64(*id);
  else out.reset();
}

}  // namespace velkorin
