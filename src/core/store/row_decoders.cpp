#include "core/store/row_decoders.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace velkorin::db {
namespace {

using sqlite::FieldReader;

// For each row type: its column names in field order, and how its fields are
// read in that same order.
template <class Record>
struct RowFormat;

template <>
struct RowFormat<ActivityIntervalRow> {
  static constexpr std::array<std::string_view, 40> columns{"id",
                                                            "session_id",
                                                            "user_id",
                                                            "org_id",
                                                            "device_id",
                                                            "timestamp",
                                                            "local_timestamp",
                                                            "utc_timestamp",
                                                            "timezone",
                                                            "application_name",
                                                            "window_title",
                                                            "page_title",
                                                            "url",
                                                            "domain",
                                                            "url_path",
                                                            "activity_type",
                                                            "category",
                                                            "interval_duration",
                                                            "active_duration",
                                                            "idle_duration",
                                                            "keystrokes",
                                                            "mouse_clicks",
                                                            "mouse_moves",
                                                            "window_switches",
                                                            "focus_score",
                                                            "productivity_score",
                                                            "distraction_level",
                                                            "project_id",
                                                            "project_name",
                                                            "task_id",
                                                            "task_name",
                                                            "screenshot_path",
                                                            "unusual_patterns",
                                                            "tags",
                                                            "notes",
                                                            "synced_to_server",
                                                            "sync_attempts",
                                                            "last_sync_attempt",
                                                            "created_at",
                                                            "updated_at"};

  static ActivityIntervalRow read(FieldReader& f) {
    ActivityIntervalRow r;
    r.id = f.text();
    r.session_id = f.text();
    r.user_id = f.text();
    r.org_id = f.text();
    r.device_id = f.text();
    r.timestamp = f.int64();
    r.local_timestamp = f.text();
    r.utc_timestamp = f.text();
    r.timezone = f.text();
    r.application_name = f.text();
    r.window_title = f.text();
    r.page_title = f.optional_text();
    r.url = f.optional_text();
    r.domain = f.optional_text();
    r.url_path = f.optional_text();
    r.activity_type = f.text();
    r.category = f.text();
    r.interval_duration = f.int64();
    r.active_duration = f.int64();
    r.idle_duration = f.int64();
    r.keystrokes = f.int64();
    r.mouse_clicks = f.int64();
    r.mouse_moves = f.int64();
    r.window_switches = f.int64();
    r.focus_score = f.real();
    r.productivity_score = f.real();
    r.distraction_level = f.real();
    r.project_id = f.optional_int64();
    r.project_name = f.optional_text();
    r.task_id = f.optional_int64();
    r.task_name = f.optional_text();
    r.screenshot_path = f.optional_text();
    r.unusual_patterns = f.text();
    r.tags = f.text();
    r.notes = f.optional_text();
    r.synced_to_server = f.int64();
    r.sync_attempts = f.int64();
    r.last_sync_attempt = f.optional_int64();
    r.created_at = f.int64();
    r.updated_at = f.int64();
    return r;
  }
};

template <>
struct RowFormat<BrowserEvent> {
  static constexpr std::array<std::string_view, 19> columns{"id",
                                                            "session_id",
                                                            "user_id",
                                                            "org_id",
                                                            "timestamp",
                                                            "event_type",
                                                            "url",
                                                            "domain",
                                                            "page_title",
                                                            "duration",
                                                            "user_agent",
                                                            "referrer",
                                                            "viewport_width",
                                                            "viewport_height",
                                                            "scroll_depth",
                                                            "click_count",
                                                            "form_interactions",
                                                            "synced_to_server",
                                                            "created_at"};

  static BrowserEvent read(FieldReader& f) {
    BrowserEvent e;
    e.id = f.text();
    e.session_id = f.text();
    e.user_id = f.text();
    e.org_id = f.text();
    e.timestamp = f.int64();
    e.event_type = f.text();
    e.url = f.text();
    e.domain = f.text();
    e.page_title = f.text();
    e.duration = f.int64();
    e.user_agent = f.optional_text();
    e.referrer = f.optional_text();
    e.viewport_width = f.optional_int64();
    e.viewport_height = f.optional_int64();
    e.scroll_depth = f.optional_real();
    e.click_count = f.optional_int64();
    e.form_interactions = f.optional_int64();
    e.synced_to_server = f.int64();
    e.created_at = f.int64();
    return e;
  }
};

template <>
struct RowFormat<ActiveBreak> {
  static constexpr std::array<std::string_view, 10> columns{
      "id",           "session_id", "break_type", "reason",     "project_id",
      "project_name", "task_id",    "task_name",  "start_time", "intended_duration_seconds"};

  static ActiveBreak read(FieldReader& f) {
    ActiveBreak b;
    b.id = f.text();
    b.session_id = f.text();
    b.break_type = f.text();
    b.reason = f.optional_text();
    b.project_id = f.optional_int64();
    b.project_name = f.optional_text();
    b.task_id = f.optional_int64();
    b.task_name = f.optional_text();
    b.start_time = f.int64();
    b.intended_duration_seconds = f.int64();
    return b;
  }
};

template <>
struct RowFormat<BreakRecord> {
  static constexpr std::array<std::string_view, 15> columns{"id",
                                                            "session_id",
                                                            "user_id",
                                                            "org_id",
                                                            "break_type",
                                                            "reason",
                                                            "project_id",
                                                            "project_name",
                                                            "task_id",
                                                            "task_name",
                                                            "start_time",
                                                            "end_time",
                                                            "intended_duration_seconds",
                                                            "duration_seconds",
                                                            "was_auto_ended"};

  static BreakRecord read(FieldReader& f) {
    BreakRecord b;
    b.id = f.text();
    b.session_id = f.text();
    b.user_id = f.text();
    b.org_id = f.text();
    b.break_type = f.text();
    b.reason = f.optional_text();
    b.project_id = f.optional_int64();
    b.project_name = f.optional_text();
    b.task_id = f.optional_int64();
    b.task_name = f.optional_text();
    b.start_time = f.int64();
    b.end_time = f.int64();
    b.intended_duration_seconds = f.int64();
    b.duration_seconds = f.int64();
    // The flag is 0 or 1; its record field is 32-bit.
    b.was_auto_ended = static_cast<std::int32_t>(f.int64());
    return b;
  }
};

// The columns of RowFormat<ActivityIntervalRow> read straight into the record
// the row stands for, converted as interval_from_row converts.
void read_interval(FieldReader& f, ActivityInterval& i) {
  const auto as_unsigned = [](std::optional<std::int64_t> v) -> std::optional<std::uint64_t> {
    if (!v) return std::nullopt;
    return static_cast<std::uint64_t>(*v);
  };
  f.text_into(i.id);
  f.text_into(i.session_id);
  if (auto user = f.text_view(); !user.empty()) i.user_id.emplace(user);
  (void)f.text_view();  // org_id: not part of the record
  f.text_into(i.device_id);
  i.timestamp = static_cast<std::uint64_t>(f.int64());
  f.text_into(i.local_timestamp);
  f.text_into(i.utc_timestamp);
  f.text_into(i.timezone);
  f.text_into(i.application_name);
  f.text_into(i.window_title);
  f.optional_text_into(i.page_title);
  f.optional_text_into(i.url);
  f.optional_text_into(i.domain);
  f.optional_text_into(i.url_path);
  f.text_into(i.activity_type);
  f.text_into(i.category);
  i.interval_duration = static_cast<std::uint64_t>(f.int64());
  i.active_duration = static_cast<std::uint64_t>(f.int64());
  i.idle_duration = static_cast<std::uint64_t>(f.int64());
  i.keystrokes = static_cast<std::uint32_t>(f.int64());
  i.mouse_clicks = static_cast<std::uint32_t>(f.int64());
  i.mouse_moves = static_cast<std::uint32_t>(f.int64());
  i.window_switches = static_cast<std::uint32_t>(f.int64());
  i.focus_score = f.real();
  i.productivity_score = f.real();
  i.distraction_level = f.real();
  i.project_id = as_unsigned(f.optional_int64());
  f.optional_text_into(i.project_name);
  i.task_id = as_unsigned(f.optional_int64());
  f.optional_text_into(i.task_name);
  f.optional_text_into(i.screenshot_path);
  i.unusual_patterns = string_list_from_column(f.text_view());
  i.tags = string_list_from_column(f.text_view());
  f.optional_text_into(i.notes);
  i.synced_to_server = f.int64() != 0;
  i.sync_attempts = static_cast<std::uint32_t>(f.int64());
  i.last_sync_attempt = as_unsigned(f.optional_int64());
  i.created_at = static_cast<std::uint64_t>(f.int64());
  i.updated_at = static_cast<std::uint64_t>(f.int64());
}

template <class Record>
sqlite::Result<Record> decode_with(const sqlite::Statement& row, const sqlite::ColumnMap& columns) {
  FieldReader fields(row, columns);
  Record record = RowFormat<Record>::read(fields);
  if (fields.error()) return std::unexpected(*fields.error());
  return record;
}

template <class Record>
sqlite::Result<Record> decode_row(const sqlite::Statement& row) {
  auto columns = sqlite::ColumnMap::resolve(row, RowFormat<Record>::columns);
  if (!columns) return std::unexpected(columns.error());
  return decode_with<Record>(row, *columns);
}

}  // namespace

namespace {

// Steps `statement` to its end and hands each row's fields, in the order of
// `columns` (looked up once for the whole result), to `read`.
template <std::size_t N, class Read>
DbResult<void> for_each_row(sqlite::Statement& statement, const std::array<std::string_view, N>& names, Read read) {
  std::optional<sqlite::ColumnMap> columns;
  for (;;) {
    auto more = statement.step();
    if (!more) return std::unexpected(DbError::database(more.error()));
    if (!*more) return {};
    if (!columns) {
      auto resolved = sqlite::ColumnMap::resolve(statement, names);
      if (!resolved) return std::unexpected(DbError::database(resolved.error()));
      columns = std::move(*resolved);
    }
    FieldReader fields(statement, *columns);
    read(fields);
    if (fields.error()) return std::unexpected(DbError::database(*fields.error()));
  }
}

}  // namespace

template <class Record>
DbResult<std::vector<Record>> read_rows(sqlite::Statement& statement) {
  std::vector<Record> records;
  auto done = for_each_row(statement, RowFormat<Record>::columns,
                           [&records](FieldReader& fields) { records.push_back(RowFormat<Record>::read(fields)); });
  if (!done) return std::unexpected(done.error());
  return records;
}

DbResult<std::vector<ActivityInterval>> read_interval_records(sqlite::Statement& statement, std::size_t expected) {
  std::vector<ActivityInterval> records;
  records.reserve(expected);
  auto done = for_each_row(statement, RowFormat<ActivityIntervalRow>::columns,
                           [&records](FieldReader& fields) { read_interval(fields, records.emplace_back()); });
  if (!done) return std::unexpected(done.error());
  return records;
}

sqlite::Result<ActivityIntervalRow> decode_activity_interval_row(const sqlite::Statement& row) {
  return decode_row<ActivityIntervalRow>(row);
}

sqlite::Result<BrowserEvent> decode_browser_event_row(const sqlite::Statement& row) {
  return decode_row<BrowserEvent>(row);
}

sqlite::Result<ActiveBreak> decode_active_break_row(const sqlite::Statement& row) {
  return decode_row<ActiveBreak>(row);
}

sqlite::Result<BreakRecord> decode_break_record_row(const sqlite::Statement& row) {
  return decode_row<BreakRecord>(row);
}

template DbResult<std::vector<ActivityIntervalRow>> read_rows(sqlite::Statement&);
template DbResult<std::vector<BrowserEvent>> read_rows(sqlite::Statement&);
template DbResult<std::vector<ActiveBreak>> read_rows(sqlite::Statement&);
template DbResult<std::vector<BreakRecord>> read_rows(sqlite::Statement&);

}  // namespace velkorin::db
