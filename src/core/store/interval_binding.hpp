#pragma once
// The columns of an interval's row, as the interval table and the open
// interval's progress both hold them: their names and placeholders in row
// order, and the binding of a record to them.
#include "core/model/activity_interval.hpp"
#include "core/model/user_state.hpp"
#include "core/store/sqlite.hpp"

#include <string>

namespace velkorin::db {

// "id, session_id, ..." and "?, ?, ..." over every column of the row.
const std::string& interval_column_names();
const std::string& interval_placeholders();

// Binds the record to the columns from position `first` on, in row order: a
// list as its JSON text, the user it names or else `user`'s, and `user`'s
// organisation. The position after the last column.
int bind_interval(sqlite::Statement& statement, int first, const UserContext& user, const ActivityInterval& interval);

}  // namespace velkorin::db
