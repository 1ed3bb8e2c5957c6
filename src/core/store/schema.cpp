#include "core/store/schema.hpp"

#include "core/base/log.hpp"
#include "core/model/activity_interval.hpp"

#include <fmt/format.h>

#include <functional>

namespace velkorin::db {
namespace {

constexpr const char* kCreateActivityIntervals = R"sql(CREATE TABLE IF NOT EXISTS activity_intervals (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL,
    user_id TEXT NOT NULL DEFAULT '',
    org_id TEXT NOT NULL DEFAULT '',
    device_id TEXT NOT NULL,
    timestamp INTEGER NOT NULL,
    local_timestamp TEXT NOT NULL,
    utc_timestamp TEXT NOT NULL,
    timezone TEXT NOT NULL,
    application_name TEXT NOT NULL,
    window_title TEXT NOT NULL,
    page_title TEXT,
    url TEXT,
    domain TEXT,
    url_path TEXT,
    activity_type TEXT NOT NULL,
    category TEXT NOT NULL,
    interval_duration INTEGER NOT NULL,
    active_duration INTEGER NOT NULL,
    idle_duration INTEGER NOT NULL,
    keystrokes INTEGER NOT NULL DEFAULT 0,
    mouse_clicks INTEGER NOT NULL DEFAULT 0,
    mouse_moves INTEGER NOT NULL DEFAULT 0,
    window_switches INTEGER NOT NULL DEFAULT 0,
    focus_score REAL NOT NULL DEFAULT 0.0,
    productivity_score REAL NOT NULL DEFAULT 0.0,
    distraction_level REAL NOT NULL DEFAULT 0.0,
    project_id INTEGER,
    project_name TEXT,
    task_id INTEGER,
    task_name TEXT,
    screenshot_path TEXT,
    unusual_patterns TEXT NOT NULL DEFAULT '[]',
    tags TEXT NOT NULL DEFAULT '[]',
    notes TEXT,
    synced_to_server INTEGER NOT NULL DEFAULT 0,
    sync_attempts INTEGER NOT NULL DEFAULT 0,
    last_sync_attempt INTEGER,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
))sql";

constexpr const char* kCreateBrowserEvents = R"sql(CREATE TABLE IF NOT EXISTS browser_events (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL,
    user_id TEXT NOT NULL DEFAULT '',
    org_id TEXT NOT NULL DEFAULT '',
    timestamp INTEGER NOT NULL,
    event_type TEXT NOT NULL,
    url TEXT NOT NULL,
    domain TEXT NOT NULL,
    page_title TEXT NOT NULL,
    duration INTEGER NOT NULL DEFAULT 0,
    user_agent TEXT,
    referrer TEXT,
    viewport_width INTEGER,
    viewport_height INTEGER,
    scroll_depth REAL,
    click_count INTEGER,
    form_interactions INTEGER,
    synced_to_server INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
))sql";

constexpr const char* kCreateSessionSummaries = R"sql(CREATE TABLE IF NOT EXISTS session_summaries (
    session_id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL DEFAULT '',
    org_id TEXT NOT NULL DEFAULT '',
    device_id TEXT NOT NULL,
    device_name TEXT NOT NULL,
    start_time INTEGER NOT NULL,
    end_time INTEGER,
    total_duration INTEGER NOT NULL DEFAULT 0,
    active_time INTEGER NOT NULL DEFAULT 0,
    idle_time INTEGER NOT NULL DEFAULT 0,
    productive_time INTEGER NOT NULL DEFAULT 0,
    distracting_time INTEGER NOT NULL DEFAULT 0,
    neutral_time INTEGER NOT NULL DEFAULT 0,
    total_break_time INTEGER NOT NULL DEFAULT 0,
    total_keystrokes INTEGER NOT NULL DEFAULT 0,
    total_mouse_clicks INTEGER NOT NULL DEFAULT 0,
    total_mouse_moves INTEGER NOT NULL DEFAULT 0,
    total_window_switches INTEGER NOT NULL DEFAULT 0,
    average_focus_score REAL NOT NULL DEFAULT 0.0,
    average_productivity_score REAL NOT NULL DEFAULT 0.0,
    intervals_count INTEGER NOT NULL DEFAULT 0,
    top_applications TEXT NOT NULL DEFAULT '[]',
    top_websites TEXT NOT NULL DEFAULT '[]',
    break_sessions TEXT NOT NULL DEFAULT '[]',
    unusual_patterns_detected INTEGER NOT NULL DEFAULT 0,
    synced_to_server INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
))sql";

// The bodies shared by the CREATE TABLE IF NOT EXISTS and by the key rebuild.
#define VELKORIN_DAILY_TIME_TOTALS_BODY             \
  " daily_time_totals (\n"                          \
  "    date TEXT NOT NULL,\n"                       \
  "    user_id TEXT NOT NULL DEFAULT '',\n"         \
  "    org_id TEXT NOT NULL DEFAULT '',\n"          \
  "    total_seconds INTEGER NOT NULL DEFAULT 0,\n" \
  "    break_seconds INTEGER NOT NULL DEFAULT 0,\n" \
  "    updated_at INTEGER NOT NULL,\n"              \
  "    PRIMARY KEY (date, user_id)\n"               \
  ")"
#define VELKORIN_SYNC_METADATA_BODY         \
  " sync_metadata (\n"                      \
  "    key TEXT NOT NULL,\n"                \
  "    user_id TEXT NOT NULL DEFAULT '',\n" \
  "    org_id TEXT NOT NULL DEFAULT '',\n"  \
  "    value TEXT NOT NULL,\n"              \
  "    PRIMARY KEY (key, user_id)\n"        \
  ")"

constexpr const char* kCreateDailyTimeTotals = "CREATE TABLE IF NOT EXISTS" VELKORIN_DAILY_TIME_TOTALS_BODY;
constexpr const char* kRebuildDailyTimeTotals = "CREATE TABLE" VELKORIN_DAILY_TIME_TOTALS_BODY;
constexpr const char* kCreateSyncMetadata = "CREATE TABLE IF NOT EXISTS" VELKORIN_SYNC_METADATA_BODY;
constexpr const char* kRebuildSyncMetadata = "CREATE TABLE" VELKORIN_SYNC_METADATA_BODY;
#undef VELKORIN_DAILY_TIME_TOTALS_BODY
#undef VELKORIN_SYNC_METADATA_BODY

constexpr const char* kCreateBreaks = R"sql(CREATE TABLE IF NOT EXISTS breaks (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL,
    user_id TEXT NOT NULL,
    org_id TEXT NOT NULL,
    break_type TEXT NOT NULL DEFAULT 'Break',
    reason TEXT,
    project_id INTEGER,
    project_name TEXT,
    task_id INTEGER,
    task_name TEXT,
    start_time INTEGER NOT NULL,
    intended_duration_seconds INTEGER NOT NULL,
    end_time INTEGER,
    duration_seconds INTEGER,
    was_auto_ended INTEGER NOT NULL DEFAULT 0,
    synced_to_server INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
))sql";

struct KeyRebuild {
  const char* exists_sql;
  const char* has_user_id_sql;
  const char* start_message;
  const char* rename_sql;
  const char* create_sql;
  const char* copy_sql;
  const char* drop_sql;
  const char* done_message;
};

constexpr KeyRebuild kDailyTimeTotals{
    "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name='daily_time_totals'",
    "SELECT COUNT(*) > 0 FROM pragma_table_info('daily_time_totals') WHERE name='user_id'",
    "🗄️  Migrating daily_time_totals to composite PK (date, user_id)...",
    "ALTER TABLE daily_time_totals RENAME TO daily_time_totals_v1",
    kRebuildDailyTimeTotals,
    "INSERT OR IGNORE INTO daily_time_totals (date, user_id, org_id, total_seconds, break_seconds, updated_at)\n"
    "SELECT date, '', '', total_seconds, 0, updated_at FROM daily_time_totals_v1",
    "DROP TABLE daily_time_totals_v1",
    "🗄️  daily_time_totals migration complete",
};

constexpr KeyRebuild kSyncMetadata{
    "SELECT COUNT(*) > 0 FROM sqlite_master WHERE type='table' AND name='sync_metadata'",
    "SELECT COUNT(*) > 0 FROM pragma_table_info('sync_metadata') WHERE name='user_id'",
    "🗄️  Migrating sync_metadata to composite PK (key, user_id)...",
    "ALTER TABLE sync_metadata RENAME TO sync_metadata_v1",
    kRebuildSyncMetadata,
    "INSERT OR IGNORE INTO sync_metadata (key, user_id, org_id, value)\n"
    "SELECT key, '', '', value FROM sync_metadata_v1",
    "DROP TABLE sync_metadata_v1",
    "🗄️  sync_metadata migration complete",
};

DbResult<void> run(sqlite::Connection& connection, const char* sql) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(DbError::database(statement.error()));
  if (auto done = statement->run(); !done) return std::unexpected(DbError::database(done.error()));
  return {};
}

// A catalogue check; a failed query reads as false, the caller's safe default.
bool check(sqlite::Statement& statement) {
  auto row = statement.step();
  if (!row || !*row) return false;
  return statement.get_bool(0).value_or(false);
}

bool check(sqlite::Connection& connection, const char* sql) {
  auto statement = connection.prepare(sql);
  return statement && check(*statement);
}

DbResult<void> rebuild_key(sqlite::Connection& connection, const KeyRebuild& table) {
  if (!check(connection, table.exists_sql)) return {};
  if (check(connection, table.has_user_id_sql)) return {};
  log::out("{}\n", table.start_message);
  for (const char* step : {table.rename_sql, table.create_sql, table.copy_sql, table.drop_sql}) {
    if (auto done = run(connection, step); !done) return done;
  }
  log::out("{}\n", table.done_message);
  return {};
}

}  // namespace

DbResult<void> add_column_if_missing(sqlite::Connection& connection, std::string_view table, std::string_view column,
                                     const char* alter_sql) {
  auto statement = connection.prepare("SELECT COUNT(*) > 0 FROM pragma_table_info(?) WHERE name = ?");
  if (statement) {
    statement->bind_all(table, column);
    if (check(*statement)) return {};
  }
  if (auto done = run(connection, alter_sql); !done) return done;
  log::out("🗄️  Added column {}.{}\n", table, column);
  return {};
}

DbResult<void> migrate_daily_time_totals(sqlite::Connection& connection) {
  return rebuild_key(connection, kDailyTimeTotals);
}

DbResult<void> migrate_sync_metadata(sqlite::Connection& connection) { return rebuild_key(connection, kSyncMetadata); }

// The open interval's progress: one row at most, in the columns of an
// interval's row (left untyped: the values keep the kinds they are written
// with). A column the interval's row gained since the table was made is added.
static DbResult<void> create_open_interval(sqlite::Connection& connection) {
  std::string create =
      "CREATE TABLE IF NOT EXISTS open_interval (slot INTEGER PRIMARY KEY CHECK (slot = 1), "
      "day TEXT NOT NULL DEFAULT '', day_total INTEGER NOT NULL DEFAULT 0, day_breaks INTEGER NOT NULL DEFAULT 0";
  for (std::string_view column : kIntervalColumns) create += fmt::format(", {}", column);
  create += ")";
  if (auto done = run(connection, create.c_str()); !done) return done;
  for (std::string_view column : kIntervalColumns) {
    const std::string alter = fmt::format("ALTER TABLE open_interval ADD COLUMN {}", column);
    if (auto added = add_column_if_missing(connection, "open_interval", column, alter.c_str()); !added) return added;
  }
  return {};
}

DbResult<void> run_schema_migrations(sqlite::Pool& pool) {
  auto connection = pool.acquire();
  if (!connection) return std::unexpected(DbError::database(connection.error()));
  sqlite::Connection& c = **connection;
  auto transaction = sqlite::Transaction::begin(c);
  if (!transaction) return std::unexpected(DbError::database(transaction.error()));

  using Step = std::function<DbResult<void>()>;
  const auto sql = [&c](const char* text) -> Step { return [&c, text] { return run(c, text); }; };
  const auto add_column = [&c](const char* table, const char* column, const char* alter) -> Step {
    return [&c, table, column, alter] { return add_column_if_missing(c, table, column, alter); };
  };
  const Step steps[] = {
      sql(kCreateActivityIntervals),
      add_column("activity_intervals", "org_id",
                 "ALTER TABLE activity_intervals ADD COLUMN org_id TEXT NOT NULL DEFAULT ''"),
      sql("CREATE INDEX IF NOT EXISTS idx_intervals_session ON activity_intervals (session_id)"),
      sql("CREATE INDEX IF NOT EXISTS idx_intervals_unsynced ON activity_intervals (synced_to_server, timestamp)"),
      sql("CREATE INDEX IF NOT EXISTS idx_intervals_user_unsynced ON activity_intervals (user_id, synced_to_server, "
          "timestamp)"),
      sql("CREATE INDEX IF NOT EXISTS idx_intervals_timestamp ON activity_intervals (timestamp)"),
      // The purge after each sync pass reaches only the rows past the cut-off
      // through these, whatever the length of the history.
      sql("CREATE INDEX IF NOT EXISTS idx_intervals_purge ON activity_intervals (user_id, synced_to_server, "
          "updated_at)"),
      sql(kCreateBrowserEvents),
      add_column("browser_events", "user_id", "ALTER TABLE browser_events ADD COLUMN user_id TEXT NOT NULL DEFAULT ''"),
      add_column("browser_events", "org_id", "ALTER TABLE browser_events ADD COLUMN org_id TEXT NOT NULL DEFAULT ''"),
      sql("CREATE INDEX IF NOT EXISTS idx_browser_events_session ON browser_events (session_id)"),
      sql("CREATE INDEX IF NOT EXISTS idx_browser_events_unsynced ON browser_events (synced_to_server, timestamp)"),
      sql("CREATE INDEX IF NOT EXISTS idx_browser_events_user_unsynced ON browser_events (user_id, synced_to_server, "
          "timestamp)"),
      sql("CREATE INDEX IF NOT EXISTS idx_browser_events_purge ON browser_events (user_id, synced_to_server, "
          "created_at)"),
      sql(kCreateSessionSummaries),
      add_column("session_summaries", "org_id",
                 "ALTER TABLE session_summaries ADD COLUMN org_id TEXT NOT NULL DEFAULT ''"),
      sql("CREATE INDEX IF NOT EXISTS idx_sessions_unsynced ON session_summaries (synced_to_server, start_time)"),
      sql("CREATE INDEX IF NOT EXISTS idx_sessions_user ON session_summaries (user_id, start_time)"),
      sql("CREATE INDEX IF NOT EXISTS idx_sessions_purge ON session_summaries (user_id, synced_to_server, "
          "updated_at)"),
      [&c] { return migrate_daily_time_totals(c); },
      sql(kCreateDailyTimeTotals),
      [&c] { return migrate_sync_metadata(c); },
      sql(kCreateSyncMetadata),
      sql(kCreateBreaks),
      [&c] { return create_open_interval(c); },
  };
  for (const auto& step : steps) {
    if (auto done = step(); !done) return done;  // the transaction guard rolls everything back
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(DbError::database(committed.error()));
  log::out("🗄️  Schema migrations complete\n");
  return {};
}

}  // namespace velkorin::db
