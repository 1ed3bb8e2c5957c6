#include "core/model/activity_interval_data.hpp"

#include "core/model/decimal.hpp"
#include "core/model/detail/interval_fields.hpp"

namespace velkorin {

json::Status read_value(const json::Value& v, ActivityIntervalData& out) {
  using D = ActivityIntervalData;
  static constexpr std::array fields{
      json::field<&D::id>("id"),
      json::field<&D::session_id>("session_id"),
      json::field<&D::user_id>("user_id"),
      json::field<&D::device_id>("device_id"),
      json::field<&D::timestamp>("timestamp"),
      json::field<&D::local_timestamp>("local_timestamp"),
      json::field<&D::utc_timestamp>("utc_timestamp"),
      json::field<&D::timezone>("timezone"),
      json::field<&D::application_name>("application_name"),
      json::field<&D::window_title>("window_title"),
      json::field<&D::page_title>("page_title"),
      json::field<&D::url>("url"),
      json::field<&D::domain>("domain"),
      json::field<&D::url_path>("url_path"),
      json::field<&D::activity_type>("activity_type"),
      json::field<&D::category>("category"),
      json::field<&D::interval_duration>("interval_duration"),
      json::field<&D::active_duration>("active_duration"),
      json::field<&D::idle_duration>("idle_duration"),
      json::field<&D::keystrokes>("keystrokes"),
      json::field<&D::mouse_clicks>("mouse_clicks"),
      json::field<&D::mouse_moves>("mouse_moves"),
      json::field<&D::window_switches>("window_switches"),
      json::field<&D::focus_score>("focus_score"),
      json::field<&D::productivity_score>("productivity_score"),
      json::field<&D::distraction_level>("distraction_level"),
      json::field<&D::project_id>("project_id"),
      json::field<&D::project_name>("project_name"),
      json::field<&D::task_id>("task_id"),
      json::field<&D::task_name>("task_name"),
      json::field<&D::screenshot_path>("screenshot_path"),
      json::field<&D::unusual_patterns>("unusual_patterns"),
      json::field<&D::tags>("tags"),
      json::field<&D::notes>("notes"),
  };
  return json::read_record(v, out, "ActivityIntervalData", fields);
}

void write_value(json::Writer& w, const ActivityIntervalData& data) {
  w.begin_object();
  detail::write_interval_fields(w, data);
  w.end_object();
}

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const json::Value& v) {
  return json::read_as<ActivityIntervalData>(v);
}

std::expected<ActivityIntervalData, std::string> deserialize_activity_interval_data(const nlohmann::json& v) {
  return json::read_as<ActivityIntervalData>(v);
}

void serialize_activity_interval_data(json::Writer& w, const ActivityIntervalData& data) { write_value(w, data); }

namespace {

std::optional<std::int64_t> as_signed(const std::optional<std::uint64_t>& v) {
  if (!v) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

}  // namespace

std::vector<ActivityIntervalData> intervals_to_payload(std::vector<ActivityInterval> intervals) {
  std::vector<ActivityIntervalData> out;
  out.reserve(intervals.size());
  for (auto& i : intervals) {
    ActivityIntervalData d;
    d.id = std::move(i.id);
    d.session_id = std::move(i.session_id);
    if (i.user_id) d.user_id = parse_decimal_i64(*i.user_id);
    d.device_id = std::move(i.device_id);
    d.timestamp = static_cast<std::int64_t>(i.timestamp);
    d.local_timestamp = std::move(i.local_timestamp);
    d.utc_timestamp = std::move(i.utc_timestamp);
    d.timezone = std::move(i.timezone);
    d.application_name = std::move(i.application_name);
    d.window_title = std::move(i.window_title);
    d.page_title = std::move(i.page_title);
    d.url = std::move(i.url);
    d.domain = std::move(i.domain);
    d.url_path = std::move(i.url_path);
    d.activity_type = std::move(i.activity_type);
    d.category = std::move(i.category);
    d.interval_duration = static_cast<std::int64_t>(i.interval_duration);
    d.active_duration = static_cast<std::int64_t>(i.active_duration);
    d.idle_duration = static_cast<std::int64_t>(i.idle_duration);
    d.keystrokes = i.keystrokes;
    d.mouse_clicks = i.mouse_clicks;
    d.mouse_moves = i.mouse_moves;
    d.window_switches = i.window_switches;
    d.focus_score = i.focus_score;
    d.productivity_score = i.productivity_score;
    d.distraction_level = i.distraction_level;
    d.project_id = as_signed(i.project_id);
    d.project_name = std::move(i.project_name);
    d.task_id = as_signed(i.task_id);
    d.task_name = std::move(i.task_name);
    d.screenshot_path = std::move(i.screenshot_path);
    d.unusual_patterns = std::move(i.unusual_patterns);
    d.tags = std::move(i.tags);
    d.notes = std::move(i.notes);
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace velkorin
