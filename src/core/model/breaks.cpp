#include "core/model/breaks.hpp"

#include "core/model/decimal.hpp"

namespace velkorin {

void write_value(json::Writer& w, const BreakData& b) {
  w.begin_object()
      .field("id", b.id)
      .field("session_id", b.session_id)
      .field("user_id", b.user_id)
      .field("org_id", b.org_id)
      .field("break_type", b.break_type)
      .field("reason", b.reason)
      .field("project_id", b.project_id)
      .field("project_name", b.project_name)
      .field("task_id", b.task_id)
      .field("task_name", b.task_name)
      .field("start_time", b.start_time)
      .field("end_time", b.end_time)
      .field("intended_duration_seconds", b.intended_duration_seconds)
      .field("duration_seconds", b.duration_seconds)
      .field("was_auto_ended", b.was_auto_ended)
      .end_object();
}

std::vector<BreakData> breaks_to_payload(std::vector<BreakRecord> breaks) {
  std::vector<BreakData> out;
  out.reserve(breaks.size());
  for (auto& b : breaks) {
    out.push_back(BreakData{
        .id = std::move(b.id),
        .session_id = std::move(b.session_id),
        .user_id = parse_decimal_i64(b.user_id).value_or(0),
        .org_id = parse_decimal_i64(b.org_id).value_or(0),
        .break_type = std::move(b.break_type),
        .reason = std::move(b.reason),
        .project_id = b.project_id,
        .project_name = std::move(b.project_name),
        .task_id = b.task_id,
        .task_name = std::move(b.task_name),
        .start_time = b.start_time,
        .end_time = b.end_time,
        .intended_duration_seconds = b.intended_duration_seconds,
        .duration_seconds = b.duration_seconds,
        .was_auto_ended = b.was_auto_ended != 0,
    });
  }
  return out;
}

}  // namespace velkorin
