#pragma once
// A small RAII layer over the SQLite C API: a connection, prepared statements
// with typed binds and typed column reads, a per-connection statement cache and
// a transaction guard. Every failure comes back as an `sqlite::Error`; nothing
// here throws.
#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velkorin::sqlite {

struct Error {
  int code = SQLITE_ERROR;  // extended result code; SQLITE_MISMATCH for a column of the wrong kind
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

class Statement {
public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds by 1-based position. A failed bind is kept and reported by the next
  // step(), so a long list of binds needs one check. A NaN is stored as the
  // text "NaN" (SQLite would make it NULL) and reads back as NaN.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
  Statement& bind(int index, std::nullptr_t);
  template <class T>
  requires std::is_integral_v<T> &&
      (!std::is_same_v<T, bool>)&&(!std::is_same_v<T, std::int64_t>)Statement& bind(int index, T value) {
    // Unsigned 64-bit values keep their bits; narrower ones widen by value.
    return bind(index, static_cast<std::int64_t>(value));
  }
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }
  // Binds every argument in order, starting at position 1.
  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Advances to the next row: true when a row is ready, false when done.
  Result<bool> step();
  // Runs a statement that returns no rows to completion.
  Result<void> run();
  // Makes the statement ready to run again and drops its bindings.
  void reset();

  int column_count() const;
  // Position of a result column, or -1 when the result has no such column.
  int column_index(std::string_view name) const;
  std::string_view column_name(int index) const;

  // Typed reads of the current row. SQL NULL reads as the empty value for the
  // plain kinds and as none for the optional ones; a stored value of another
  // kind (text in an integer column, a fraction in an integer column) fails
  // with SQLITE_MISMATCH instead of being coerced.
  Result<std::int64_t> get_int64(int index) const;
  Result<std::optional<std::int64_t>> get_optional_int64(int index) const;
  Result<double> get_double(int index) const;
  Result<std::optional<double>> get_optional_double(int index) const;
  Result<std::string> get_text(int index) const;
  Result<std::optional<std::string>> get_optional_text(int index) const;
  // The same without a copy: the view is valid until the statement steps again.
  Result<std::optional<std::string_view>> get_optional_text_view(int index) const;
  // Reads the first column as a boolean (for COUNT(*) > 0 style checks).
  Result<bool> get_bool(int index) const;

  sqlite3_stmt* handle() const { return stmt_; }

private:
  Error error(int code) const;
  Error mismatch(int index, const char* expected) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::optional<Error> bind_error_;
};

// Column positions looked up once per result by name, so reading many rows by
// name costs no more than reading them by position.
class ColumnMap {
public:
  static Result<ColumnMap> resolve(const Statement& statement, std::span<const std::string_view> names);
  int operator[](std::size_t field) const { return positions_[field]; }

private:
  std::vector<int> positions_;
};

// Reads the fields of one row in the order of a ColumnMap and keeps the first
// failure, so a decoder reads every field and checks once at the end.
class FieldReader {
public:
  FieldReader(const Statement& statement, const ColumnMap& columns) : statement_(statement), columns_(columns) {}

  std::string text() { return next<std::string>(&Statement::get_text); }
  std::optional<std::string> optional_text() { return next<std::optional<std::string>>(&Statement::get_optional_text); }
  // Texts without a copy, for a caller that copies them into fields it holds;
  // views last until the statement steps again. NULL reads as "" or none.
  std::optional<std::string_view> optional_text_view() {
    return next<std::optional<std::string_view>>(&Statement::get_optional_text_view);
  }
  std::string_view text_view() { return optional_text_view().value_or(std::string_view{}); }
  std::int64_t int64() { return next<std::int64_t>(&Statement::get_int64); }
  std::optional<std::int64_t> optional_int64() {
    return next<std::optional<std::int64_t>>(&Statement::get_optional_int64);
  }
  double real() { return next<double>(&Statement::get_double); }
  std::optional<double> optional_real() { return next<std::optional<double>>(&Statement::get_optional_double); }

  // The first failed field, if any.
  const std::optional<Error>& error() const { return error_; }

private:
  template <class T>
  T next(Result<T> (Statement::*read)(int) const) {
    const int position = columns_[field_++];
    if (error_) return T{};
    auto value = (statement_.*read)(position);
    if (!value) {
      error_ = std::move(value.error());
      return T{};
    }
    return std::move(*value);
  }

  const Statement& statement_;
  const ColumnMap& columns_;
  std::size_t field_ = 0;
  std::optional<Error> error_;
};

class Connection;

// A statement borrowed from a connection's cache; it is reset (rows released,
// bindings dropped) when the borrow ends, so no half-read result keeps a read
// snapshot open.
class CachedStatement {
public:
  explicit CachedStatement(Statement& statement) : statement_(&statement) {}
  CachedStatement(CachedStatement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement() {
    if (statement_) statement_->reset();
  }
  Statement& operator*() const { return *statement_; }
  Statement* operator->() const { return statement_; }

private:
  Statement* statement_;
};

class Connection {
public:
  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens (and by default creates) a database file. The connection is meant
  // for one thread at a time, which the pool guarantees.
  static Result<Connection> open(const std::filesystem::path& path,
                                 int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);

  // Runs fixed SQL text (one or more statements) that returns no rows.
  Result<void> execute(const char* sql);
  Result<Statement> prepare(std::string_view sql);
  // A prepared statement kept for the life of the connection: fixed SQL text
  // is compiled once, however often it runs.
  Result<CachedStatement> cached(std::string_view sql);

  void set_busy_timeout(int milliseconds);
  // False while a transaction is open on this connection.
  bool autocommit() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  sqlite3* handle() const { return db_; }
  Error last_error() const;

private:
  explicit Connection(sqlite3* db) : db_(db) {}
  void close();

  struct CacheEntry {
    std::string sql;
    Statement statement;
  };
  sqlite3* db_ = nullptr;
  // Keyed by the address of the caller's SQL text (always a literal) and
  // checked against a copy, so a lookup never hashes the whole statement.
  std::unordered_map<const char*, std::unique_ptr<CacheEntry>> cache_;
};

// Rolls back on destruction unless committed, so an early return or a failed
// step inside a transaction leaves the database as it was.
class Transaction {
public:
  enum class Mode { Deferred, Immediate };

  static Result<Transaction> begin(Connection& connection, Mode mode = Mode::Immediate);
  Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Result<void> commit();
  Connection& connection() const { return *connection_; }

private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace velkorin::sqlite
