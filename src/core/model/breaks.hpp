#pragma once
// Breaks in their three forms, all from the one list below (record_fields.hpp
// tells how it is read):
//
//   ActiveBreak          the record: a break as started, and the user's open break read back (10 columns)
//   BreakData            a break in the upload body; write_value appends its object (15 keys)
//   BreakRecord          a closed break's row as read back (15 columns)
//   breaks_to_payload    rows to upload form (never fails: ids that are not
//                        decimal numbers become 0)
//
// The list is in the row's column order, which is also the key order of the
// upload form's JSON.
#include <array>
#include <string_view>
#include <vector>

#include "core/json/write.hpp"
#include "core/model/record_fields.hpp"

#define VELKORIN_BREAK_FIELDS(X)                \
  X(id, Text, Shared)                           \
  X(session_id, Text, Shared)                   \
  X(user_id, DecimalId, Sent)                   \
  X(org_id, DecimalId, Sent)                    \
  X(break_type, Text, Shared)                   \
  X(reason, OptionalText, Shared)               \
  X(project_id, OptionalInteger, Shared)        \
  X(project_name, OptionalText, Shared)         \
  X(task_id, OptionalInteger, Shared)           \
  X(task_name, OptionalText, Shared)            \
  X(start_time, Integer, Shared)                \
  X(end_time, Integer, Sent)                    \
  X(intended_duration_seconds, Integer, Shared) \
  X(duration_seconds, Integer, Sent)            \
  X(was_auto_ended, Flag, Sent)

namespace velkorin {

struct ActiveBreak {
  VELKORIN_BREAK_FIELDS(VELKORIN_RECORD_MEMBER)

  bool operator==(const ActiveBreak&) const = default;
};

// Integers as SQLite gives them, the user's and organisation's ids as the
// decimal text the store wrote.
struct BreakRecord {
  VELKORIN_BREAK_FIELDS(VELKORIN_ROW_MEMBER)

  bool operator==(const BreakRecord&) const = default;
};

struct BreakData {
  VELKORIN_BREAK_FIELDS(VELKORIN_EXCHANGE_MEMBER)

  bool operator==(const BreakData&) const = default;
};

// The columns of a closed break's row, and those of an open one, in row order.
inline constexpr std::array kBreakColumns{VELKORIN_BREAK_FIELDS(VELKORIN_COLUMN_NAME)};
#define VELKORIN_BREAK_RECORD_COLUMN(name, kind, forms) VELKORIN_IN_RECORD(forms, std::string_view{#name}, )
inline constexpr std::array kActiveBreakColumns{VELKORIN_BREAK_FIELDS(VELKORIN_BREAK_RECORD_COLUMN)};
#undef VELKORIN_BREAK_RECORD_COLUMN

void write_value(json::Writer& w, const BreakData& b);

std::vector<BreakData> breaks_to_payload(std::vector<BreakRecord> breaks);

}  // namespace velkorin
