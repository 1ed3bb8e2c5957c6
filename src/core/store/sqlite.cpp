#include "core/store/sqlite.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace velkorin::sqlite {
namespace {

// How a NaN is stored: SQLite has no NaN and would store NULL instead.
constexpr std::string_view kNaNText = "NaN";

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
  }
}

}  // namespace

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    bind_error_ = std::move(other.bind_error_);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Error Statement::error(int code) const {
  return Error{db_ ? sqlite3_extended_errcode(db_) : code, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code)};
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK && !bind_error_) bind_error_ = error(rc);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  // SQLite turns a NaN into NULL, which a NOT NULL column refuses and a
  // nullable one cannot tell from "no value": it is kept as its own text.
  if (std::isnan(value)) return bind(index, kNaNText);
  if (int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK && !bind_error_) bind_error_ = error(rc);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the text, so the caller's buffer may go away before step().
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK && !bind_error_) bind_error_ = error(rc);
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK && !bind_error_) bind_error_ = error(rc);
  return *this;
}

Result<bool> Statement::step() {
  if (bind_error_) return std::unexpected(*bind_error_);
  switch (const int rc = sqlite3_step(stmt_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: return std::unexpected(error(rc));
  }
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  bind_error_.reset();
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

int Statement::column_index(std::string_view name) const {
  const int count = column_count();
  for (int i = 0; i < count; ++i) {
    if (const char* column = sqlite3_column_name(stmt_, i); column && name == column) return i;
  }
  return -1;
}

std::string_view Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

Error Statement::mismatch(int index, const char* expected) const {
  return Error{SQLITE_MISMATCH, fmt::format("mismatched types; column \"{}\" holds {}, expected {}", column_name(index),
                                            type_name(sqlite3_column_type(stmt_, index)), expected)};
}

Result<std::optional<std::int64_t>> Statement::get_optional_int64(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt_, index);
    case SQLITE_FLOAT: {
      // A whole number stored as REAL is still that number; a fraction is not an integer.
      const double value = sqlite3_column_double(stmt_, index);
      if (std::trunc(value) == value && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<std::int64_t>(value);
      return std::unexpected(mismatch(index, "INTEGER"));
    }
    default: return std::unexpected(mismatch(index, "INTEGER"));
  }
}

Result<std::int64_t> Statement::get_int64(int index) const {
  auto value = get_optional_int64(index);
  if (!value) return std::unexpected(std::move(value.error()));
  return value->value_or(0);
}

Result<std::optional<double>> Statement::get_optional_double(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, index);
    case SQLITE_TEXT:
      if (reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index)) == kNaNText)
        return std::numeric_limits<double>::quiet_NaN();
      [[fallthrough]];
    default: return std::unexpected(mismatch(index, "REAL"));
  }
}

Result<double> Statement::get_double(int index) const {
  auto value = get_optional_double(index);
  if (!value) return std::unexpected(std::move(value.error()));
  return value->value_or(0.0);
}

Result<std::optional<std::string>> Statement::get_optional_text(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
    }
    default: return std::unexpected(mismatch(index, "TEXT"));
  }
}

Result<std::optional<std::string_view>> Statement::get_optional_text_view(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
      return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
    }
    default: return std::unexpected(mismatch(index, "TEXT"));
  }
}

Result<std::string> Statement::get_text(int index) const {
  auto value = get_optional_text(index);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::move(*value).value_or(std::string());
}

Result<bool> Statement::get_bool(int index) const {
  auto value = get_int64(index);
  if (!value) return std::unexpected(std::move(value.error()));
  return *value != 0;
}

// ---- ColumnMap ----

Result<ColumnMap> ColumnMap::resolve(const Statement& statement, std::span<const std::string_view> names) {
  ColumnMap map;
  map.positions_.reserve(names.size());
  for (auto name : names) {
    const int position = statement.column_index(name);
    if (position < 0) return std::unexpected(Error{SQLITE_ERROR, fmt::format("no such column: {}", name)});
    map.positions_.push_back(position);
  }
  return map;
}

// ---- Connection ----

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  cache_.clear();  // statements must be finalised before the connection closes
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  // NOMUTEX: a connection is used by one thread at a time, so SQLite's own
  // per-connection lock would only cost time. NOFOLLOW: our files hold
  // private data, and a link planted in a file's place must not redirect them.
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    Error error{db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    sqlite3_close_v2(db);
    return std::unexpected(std::move(error));
  }
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Error Connection::last_error() const { return Error{sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)}; }

Result<void> Connection::execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(last_error());
  if (!stmt) return std::unexpected(Error{SQLITE_MISUSE, "empty SQL statement"});
  return Statement(db_, stmt);
}

Result<CachedStatement> Connection::cached(std::string_view sql) {
  auto& entry = cache_[sql.data()];
  if (!entry || entry->sql != sql) {
    auto statement = prepare(sql);
    if (!statement) {
      entry.reset();
      cache_.erase(sql.data());
      return std::unexpected(statement.error());
    }
    entry = std::make_unique<CacheEntry>(CacheEntry{std::string(sql), std::move(*statement)});
  }
  return CachedStatement(entry->statement);
}

void Connection::set_busy_timeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

// ---- Transaction ----

Result<Transaction> Transaction::begin(Connection& connection, Mode mode) {
  // IMMEDIATE takes the write lock up front, so the busy time-out applies here
  // instead of a later read-to-write upgrade failing at once.
  auto begun = connection.execute(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun) return std::unexpected(begun.error());
  return Transaction(connection);
}

Result<void> Transaction::commit() {
  auto committed = connection_->execute("COMMIT");
  if (!committed) return committed;  // still open: the destructor rolls it back
  connection_ = nullptr;
  return {};
}

Transaction::~Transaction() {
  if (connection_ && !connection_->autocommit()) (void)connection_->execute("ROLLBACK");
}

}  // namespace velkorin::sqlite
