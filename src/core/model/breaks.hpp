#pragma once
// Breaks as the store reads them back and as the sync upload sends them.
//
//   ActiveBreak          the user's open break (10 columns)
//   BreakRecord          a closed, undelivered break (15 columns)
//   BreakData            a break in the upload body; write_value appends its object
//   breaks_to_payload    records to upload form (never fails: ids that are not
//                        decimal numbers become 0)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/write.hpp"

namespace velkorin {

struct ActiveBreak {
  std::string id;
  std::string session_id;
  std::string break_type;
  std::optional<std::string> reason;
  std::optional<std::int64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::int64_t> task_id;
  std::optional<std::string> task_name;
  std::int64_t start_time = 0;
  std::int64_t intended_duration_seconds = 0;

  bool operator==(const ActiveBreak&) const = default;
};

struct BreakRecord {
  std::string id;
  std::string session_id;
  std::string user_id;  // decimal text
  std::string org_id;   // decimal text
  std::string break_type;
  std::optional<std::string> reason;
  std::optional<std::int64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::int64_t> task_id;
  std::optional<std::string> task_name;
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t intended_duration_seconds = 0;
  std::int64_t duration_seconds = 0;
  std::int32_t was_auto_ended = 0;

  bool operator==(const BreakRecord&) const = default;
};

struct BreakData {
  std::string id;
  std::string session_id;
  std::int64_t user_id = 0;
  std::int64_t org_id = 0;
  std::string break_type;
  std::optional<std::string> reason;
  std::optional<std::int64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::int64_t> task_id;
  std::optional<std::string> task_name;
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t intended_duration_seconds = 0;
  std::int64_t duration_seconds = 0;
  bool was_auto_ended = false;

  bool operator==(const BreakData&) const = default;
};

void write_value(json::Writer& w, const BreakData& b);

std::vector<BreakData> breaks_to_payload(std::vector<BreakRecord> breaks);

}  // namespace velkorin
