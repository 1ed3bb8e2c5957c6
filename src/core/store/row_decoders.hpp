#pragma once
// Rows of the main database back into records, column by column by name, so
// a "SELECT *" does not depend on the physical column order (which differs
// between new and migrated databases). NULL in a column that is not optional
// reads as '' or 0; a stored value of the wrong kind fails the row, and with
// it the whole read, as a `Database` error.
#include "core/model/activity_interval.hpp"
#include "core/model/breaks.hpp"
#include "core/model/browser_event.hpp"
#include "core/store/db_error.hpp"
#include "core/store/sqlite.hpp"

#include <vector>

namespace velkorin::db {

// Steps `statement` to its end and decodes every row; the column names are
// looked up once for the whole result. Record is ActivityIntervalRow,
// BrowserEvent, ActiveBreak or BreakRecord; or BrowserEventData or BreakData,
// read straight into the upload form: the records the row's read and its
// converter to the upload form give.
template <class Record>
DbResult<std::vector<Record>> read_rows(sqlite::Statement& statement);

// Steps to the end and turns each row of activity_intervals straight into its
// record, with room for `expected` records made once, so no row is held twice
// and no record moves. The records are those read_rows<ActivityIntervalRow>
// and intervals_from_rows give.
DbResult<std::vector<ActivityInterval>> read_interval_records(sqlite::Statement& statement, std::size_t expected);

}  // namespace velkorin::db
