#include "core/store/row_decoders.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace velkorin::db {
namespace {

using sqlite::FieldReader;

// A column read into a row's field, by the field's type.
void read_column(FieldReader& f, std::string& out) { out = f.text(); }
void read_column(FieldReader& f, std::optional<std::string>& out) { out = f.optional_text(); }
void read_column(FieldReader& f, std::int64_t& out) { out = f.int64(); }
void read_column(FieldReader& f, std::optional<std::int64_t>& out) { out = f.optional_int64(); }
void read_column(FieldReader& f, double& out) { out = f.real(); }

// The same column as read_column reads for a field of type Row, texts as
// views that last until the statement steps again.
template <class Row>
auto read_view(FieldReader& f) {
  if constexpr (std::is_same_v<Row, std::string>) {
    return f.text_view();
  } else if constexpr (std::is_same_v<Row, std::optional<std::string>>) {
    return f.optional_text_view();
  } else {
    Row value;
    read_column(f, value);
    return value;
  }
}

// For each row type: its column names in field order, and how its fields are
// read in that same order.
template <class Record>
struct RowFormat;

template <>
struct RowFormat<ActivityIntervalRow> {
  static constexpr auto& columns = kIntervalColumns;

  static ActivityIntervalRow read(FieldReader& f) {
    ActivityIntervalRow r;
#define VELKORIN_READ_COLUMN(name, kind, forms) read_column(f, r.name);
    VELKORIN_INTERVAL_FIELDS(VELKORIN_READ_COLUMN)
#undef VELKORIN_READ_COLUMN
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

// A column straight into the record's field, converted as interval_from_row
// converts; texts are read as views, so no text is held twice.
template <class Kind, class Field>
void read_field(FieldReader& f, Field& field) {
  interval_kind::convert<Kind>(read_view<typename Kind::Row>(f), field);
}

// The columns of RowFormat<ActivityIntervalRow> read into the record the row
// stands for; a column the record does not hold is still read, and checked.
void read_interval(FieldReader& f, ActivityInterval& i) {
#define VELKORIN_READ_FIELD(name, kind, forms)                                    \
  VELKORIN_INTERVAL_IN_RECORD(forms, read_field<interval_kind::kind>(f, i.name);) \
  VELKORIN_INTERVAL_ROW_ONLY(forms, (void)read_view<interval_kind::kind::Row>(f);)
  VELKORIN_INTERVAL_FIELDS(VELKORIN_READ_FIELD)
#undef VELKORIN_READ_FIELD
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

template DbResult<std::vector<ActivityIntervalRow>> read_rows(sqlite::Statement&);
template DbResult<std::vector<BrowserEvent>> read_rows(sqlite::Statement&);
template DbResult<std::vector<ActiveBreak>> read_rows(sqlite::Statement&);
template DbResult<std::vector<BreakRecord>> read_rows(sqlite::Statement&);

}  // namespace velkorin::db
