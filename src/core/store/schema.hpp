#pragma once
// The main database's six tables and nine indexes. The database carries no
// schema version: every start runs the same fixed sequence in one
// transaction, each step either a no-op on a current database or guarded by a
// catalogue check, so an older database is upgraded in place and a failed run
// leaves it exactly as it was.
#include "core/store/db_error.hpp"
#include "core/store/pool.hpp"

#include <string_view>

namespace velkorin::db {

DbResult<void> run_schema_migrations(sqlite::Pool& pool);

// Runs `alter_sql` when `table` has no column `column` (a failed check counts
// as missing) and prints "🗄️  Added column table.column".
DbResult<void> add_column_if_missing(sqlite::Connection& connection, std::string_view table, std::string_view column,
                                     const char* alter_sql);

// Rebuild the two tables that were once keyed without `user_id` onto their
// composite keys; rows carried over belong to no user ('').
DbResult<void> migrate_daily_time_totals(sqlite::Connection& connection);
DbResult<void> migrate_sync_metadata(sqlite::Connection& connection);

}  // namespace velkorin::db
