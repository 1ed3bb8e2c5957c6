#include "core/store/db_error.hpp"

#include <sqlite3.h>

namespace velkorin::db {

std::string DbError::display() const {
  switch (kind) {
    case DbErrorKind::Database: return "SQLite error: " + message;
    case DbErrorKind::AlreadyInitialised: return "Database already initialised";
    case DbErrorKind::Config: return "Config error: " + message;
    case DbErrorKind::Io: return "IO error: " + message;
    case DbErrorKind::Json: return "JSON error: " + message;
  }
  return message;
}

bool is_storage_full(const DbError& error) {
  return error.kind == DbErrorKind::Database && (error.sqlite_code & 0xff) == SQLITE_FULL;
}

}  // namespace velkorin::db
