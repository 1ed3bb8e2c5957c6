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
void read_column(FieldReader& f, std::optional<double>& out) { out = f.optional_real(); }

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

// A row type's columns read in list order into its fields.
#define VELKORIN_READ_COLUMN(name, kind, forms) read_column(f, r.name);

template <>
struct RowFormat<ActivityIntervalRow> {
  static constexpr auto& columns = kIntervalColumns;

  static ActivityIntervalRow read(FieldReader& f) {
    ActivityIntervalRow r;
    VELKORIN_INTERVAL_FIELDS(VELKORIN_READ_COLUMN)
    return r;
  }
};

template <>
struct RowFormat<BrowserEvent> {
  static constexpr auto& columns = kBrowserEventColumns;

  static BrowserEvent read(FieldReader& f) {
    BrowserEvent r;
    VELKORIN_BROWSER_EVENT_FIELDS(VELKORIN_READ_COLUMN)
    return r;
  }
};

template <>
struct RowFormat<BreakRecord> {
  static constexpr auto& columns = kBreakColumns;

  static BreakRecord read(FieldReader& f) {
    BreakRecord r;
    VELKORIN_BREAK_FIELDS(VELKORIN_READ_COLUMN)
    return r;
  }
};

#undef VELKORIN_READ_COLUMN

// An open break: the record's columns alone, its fields of the row's types.
template <>
struct RowFormat<ActiveBreak> {
  static constexpr auto& columns = kActiveBreakColumns;

  static ActiveBreak read(FieldReader& f) {
    ActiveBreak r;
#define VELKORIN_READ_COLUMN(name, kind, forms) VELKORIN_IN_RECORD(forms, read_column(f, r.name);)
    VELKORIN_BREAK_FIELDS(VELKORIN_READ_COLUMN)
#undef VELKORIN_READ_COLUMN
    return r;
  }
};

// A column straight into a field of another form than the row, converted as
// the converters from the row convert; texts are read as views, so no text is
// held twice.
template <class Kind, class Field>
void read_field(FieldReader& f, Field& field) {
  field_kind::convert<Kind>(read_view<typename Kind::Row>(f), field);
}

// The columns of RowFormat<ActivityIntervalRow> read into the record the row
// stands for; a column the record does not hold is still read, and checked.
void read_interval(FieldReader& f, ActivityInterval& i) {
#define VELKORIN_READ_FIELD(name, kind, forms)                        \
  VELKORIN_IN_RECORD(forms, read_field<field_kind::kind>(f, i.name);) \
  VELKORIN_ROW_ONLY(forms, (void)read_view<field_kind::kind::Row>(f);)
  VELKORIN_INTERVAL_FIELDS(VELKORIN_READ_FIELD)
#undef VELKORIN_READ_FIELD
}

// Rows read straight into the upload form, converted as the row-to-upload
// converters convert; a column the upload form does not hold is still read,
// and checked.
#define VELKORIN_READ_SENT(name, kind, forms)                           \
  VELKORIN_IN_EXCHANGE(forms, read_field<field_kind::kind>(f, r.name);) \
  VELKORIN_NOT_IN_EXCHANGE(forms, (void)read_view<field_kind::kind::Row>(f);)

template <>
struct RowFormat<BrowserEventData> {
  static constexpr auto& columns = kBrowserEventColumns;

  static BrowserEventData read(FieldReader& f) {
    BrowserEventData r;
    VELKORIN_BROWSER_EVENT_FIELDS(VELKORIN_READ_SENT)
    return r;
  }
};

template <>
struct RowFormat<BreakData> {
  static constexpr auto& columns = kBreakColumns;

  static BreakData read(FieldReader& f) {
    BreakData r;
    VELKORIN_BREAK_FIELDS(VELKORIN_READ_SENT)
    return r;
  }
};

#undef VELKORIN_READ_SENT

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
template DbResult<std::vector<BrowserEventData>> read_rows(sqlite::Statement&);
template DbResult<std::vector<BreakData>> read_rows(sqlite::Statement&);

}  // namespace velkorin::db
