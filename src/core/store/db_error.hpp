#pragma once
// The local store's error. Database, Io and Json carry the message of the
// error that caused them; Config carries a text of its own.
#include "core/store/sqlite.hpp"

#include <string>
#include <system_error>

namespace velkorin::db {

enum class DbErrorKind { Database, AlreadyInitialised, Config, Io, Json };

struct DbError {
  DbErrorKind kind = DbErrorKind::Database;
  std::string message;  // the cause's message (Database, Io, Json) or the Config text
  int sqlite_code = 0;  // the SQLite result code of a Database error

  static DbError database(const sqlite::Error& error) { return {DbErrorKind::Database, error.message, error.code}; }
  static DbError already_initialised() { return {DbErrorKind::AlreadyInitialised, {}, 0}; }
  static DbError config(std::string text) { return {DbErrorKind::Config, std::move(text), 0}; }
  static DbError io(const std::error_code& error) { return {DbErrorKind::Io, error.message(), 0}; }
  static DbError io(std::string message) { return {DbErrorKind::Io, std::move(message), 0}; }
  static DbError json(std::string message) { return {DbErrorKind::Json, std::move(message), 0}; }

  // "SQLite error: …", "Database already initialised", "Config error: …",
  // "IO error: …" or "JSON error: …".
  std::string display() const;
};

template <class T>
using DbResult = std::expected<T, DbError>;

// True when the store refused for lack of room (the disk or the database is full).
bool is_storage_full(const DbError& error);

}  // namespace velkorin::db
