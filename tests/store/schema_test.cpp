#include "core/store/schema.hpp"
#include "core/model/activity_interval.hpp"
#include "core/platform/files.hpp"
#include "core/store/db.hpp"
#include "support/fixtures.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace velkorin::db {
namespace {

using velkorin::testing::query_rows;
using velkorin::testing::TempDir;
using Rows = std::vector<std::string>;

// Every column as "name type notnull default pk", in table order.
Rows columns(sqlite::Connection& c, const std::string& table) {
  return query_rows(c,
                    "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || IFNULL(dflt_value, '-') || ' ' || "
                    "pk FROM pragma_table_info('" +
                        table + "')");
}

Rows schema_objects(sqlite::Connection& c) {
  return query_rows(c,
                    "SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master "
                    "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
}

class Schema : public ::testing::Test {
protected:
  void SetUp() override {
    auto opened = open_pool(tmp / "velkorin.db");
    ASSERT_TRUE(opened) << opened.error().display();
    pool = std::move(*opened);
  }
  // Runs the migrations and returns what they printed.
  std::string migrate(DbResult<void>* result = nullptr) {
    ::testing::internal::CaptureStdout();
    auto done = run_schema_migrations(*pool);
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    if (result) *result = done;
    else EXPECT_TRUE(done) << done.error().display();
    return out;
  }
  sqlite::PooledConnection connection() { return std::move(*pool->acquire()); }

  TempDir tmp;
  std::unique_ptr<sqlite::Pool> pool;
};

TEST_F(Schema, FreshDatabaseGetsSevenTablesAndTwelveIndexes) {
  EXPECT_EQ(migrate(), "🗄️  Schema migrations complete\n");
  auto c = connection();
  EXPECT_EQ(
      schema_objects(*c),
      (Rows{"index idx_browser_events_purge browser_events", "index idx_browser_events_session browser_events",
            "index idx_browser_events_unsynced browser_events", "index idx_browser_events_user_unsynced browser_events",
            "index idx_intervals_purge activity_intervals", "index idx_intervals_session activity_intervals",
            "index idx_intervals_timestamp activity_intervals", "index idx_intervals_unsynced activity_intervals",
            "index idx_intervals_user_unsynced activity_intervals", "index idx_sessions_purge session_summaries",
            "index idx_sessions_unsynced session_summaries", "index idx_sessions_user session_summaries",
            "table activity_intervals activity_intervals", "table breaks breaks", "table browser_events browser_events",
            "table daily_time_totals daily_time_totals", "table open_interval open_interval",
            "table session_summaries session_summaries", "table sync_metadata sync_metadata"}));
  EXPECT_EQ(query_rows(*c, "SELECT group_concat(name, ',') FROM pragma_index_info('idx_intervals_user_unsynced')"),
            Rows{"user_id,synced_to_server,timestamp"});
  EXPECT_EQ(query_rows(*c, "SELECT group_concat(name, ',') FROM pragma_index_info('idx_intervals_purge')"),
            Rows{"user_id,synced_to_server,updated_at"});

  EXPECT_EQ(columns(*c, "daily_time_totals"),
            (Rows{"date TEXT 1 - 1", "user_id TEXT 1 '' 2", "org_id TEXT 1 '' 0", "total_seconds INTEGER 1 0 0",
                  "break_seconds INTEGER 1 0 0", "updated_at INTEGER 1 - 0"}));
  // The open interval's progress: its slot and day, then an interval row's columns.
  EXPECT_EQ(query_rows(*c, "SELECT COUNT(*) FROM pragma_table_info('open_interval')"),
            Rows{std::to_string(4 + kIntervalColumns.size())});
  EXPECT_EQ(query_rows(*c,
                       "SELECT COUNT(*) FROM pragma_table_info('open_interval') WHERE name IN (SELECT name FROM "
                       "pragma_table_info('activity_intervals'))"),
            Rows{std::to_string(kIntervalColumns.size())});
  EXPECT_EQ(columns(*c, "sync_metadata"),
            (Rows{"key TEXT 1 - 1", "user_id TEXT 1 '' 2", "org_id TEXT 1 '' 0", "value TEXT 1 - 0"}));
  EXPECT_EQ(
      columns(*c, "breaks"),
      (Rows{"id TEXT 0 - 1", "session_id TEXT 1 - 0", "user_id TEXT 1 - 0", "org_id TEXT 1 - 0",
            "break_type TEXT 1 'Break' 0", "reason TEXT 0 - 0", "project_id INTEGER 0 - 0", "project_name TEXT 0 - 0",
            "task_id INTEGER 0 - 0", "task_name TEXT 0 - 0", "start_time INTEGER 1 - 0",
            "intended_duration_seconds INTEGER 1 - 0", "end_time INTEGER 0 - 0", "duration_seconds INTEGER 0 - 0",
            "was_auto_ended INTEGER 1 0 0", "synced_to_server INTEGER 1 0 0", "created_at INTEGER 1 - 0"}));
  EXPECT_EQ(columns(*c, "browser_events"),
            (Rows{"id TEXT 0 - 1", "session_id TEXT 1 - 0", "user_id TEXT 1 '' 0", "org_id TEXT 1 '' 0",
                  "timestamp INTEGER 1 - 0", "event_type TEXT 1 - 0", "url TEXT 1 - 0", "domain TEXT 1 - 0",
                  "page_title TEXT 1 - 0", "duration INTEGER 1 0 0", "user_agent TEXT 0 - 0", "referrer TEXT 0 - 0",
                  "viewport_width INTEGER 0 - 0", "viewport_height INTEGER 0 - 0", "scroll_depth REAL 0 - 0",
                  "click_count INTEGER 0 - 0", "form_interactions INTEGER 0 - 0", "synced_to_server INTEGER 1 0 0",
                  "created_at INTEGER 1 - 0"}));
  const Rows summaries = columns(*c, "session_summaries");
  ASSERT_EQ(summaries.size(), 28u);
  EXPECT_EQ(summaries[0], "session_id TEXT 0 - 1");
  EXPECT_EQ(summaries[6], "end_time INTEGER 0 - 0");
  EXPECT_EQ(summaries[18], "average_focus_score REAL 1 0.0 0");
  EXPECT_EQ(summaries[23], "break_sessions TEXT 1 '[]' 0");
  const Rows intervals = columns(*c, "activity_intervals");
  ASSERT_EQ(intervals.size(), 40u);
  EXPECT_EQ(intervals[3], "org_id TEXT 1 '' 0");
  EXPECT_EQ(intervals[11], "page_title TEXT 0 - 0");
  EXPECT_EQ(intervals[24], "focus_score REAL 1 0.0 0");
  EXPECT_EQ(intervals[32], "unusual_patterns TEXT 1 '[]' 0");
  EXPECT_EQ(intervals[39], "updated_at INTEGER 1 - 0");
}

TEST_F(Schema, SecondRunChangesNothing) {
  migrate();
  Rows before;
  {
    auto c = connection();
    ASSERT_TRUE(c->execute("INSERT INTO sync_metadata (key, user_id, value) VALUES ('last_sync_timestamp', '7', '5')"));
    before = query_rows(*c, "SELECT sql FROM sqlite_master ORDER BY name");
  }
  EXPECT_EQ(migrate(), "🗄️  Schema migrations complete\n");
  auto c = connection();
  EXPECT_EQ(query_rows(*c, "SELECT sql FROM sqlite_master ORDER BY name"), before);
  EXPECT_EQ(query_rows(*c, "SELECT key, user_id, value FROM sync_metadata"), Rows{"last_sync_timestamp|7|5"});
}

void load_old_layout(sqlite::Connection& c) {
  auto sql = read_file(velkorin::testing::fixtures_dir() / "store/old_layout.sql");
  ASSERT_TRUE(sql);
  ASSERT_TRUE(c.execute(sql->c_str()));
}

TEST_F(Schema, OldLayoutIsUpgradedKeepingItsRows) {
  {
    auto c = connection();
    load_old_layout(*c);
  }
  EXPECT_EQ(migrate(),
            "🗄️  Added column browser_events.user_id\n"
            "🗄️  Added column browser_events.org_id\n"
            "🗄️  Migrating daily_time_totals to composite PK (date, user_id)...\n"
            "🗄️  daily_time_totals migration complete\n"
            "🗄️  Migrating sync_metadata to composite PK (key, user_id)...\n"
            "🗄️  sync_metadata migration complete\n"
            "🗄️  Schema migrations complete\n");
  auto c = connection();
  const Rows events = columns(*c, "browser_events");
  EXPECT_EQ(events[events.size() - 2], "user_id TEXT 1 '' 0");
  EXPECT_EQ(events.back(), "org_id TEXT 1 '' 0");
  EXPECT_EQ(query_rows(*c, "SELECT id, user_id, org_id FROM browser_events"), Rows{"ev-1||"});
  EXPECT_EQ(query_rows(*c, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'idx_browser_events_%'"), Rows{"4"});

  EXPECT_EQ(query_rows(*c, "SELECT name FROM pragma_table_info('daily_time_totals') WHERE pk > 0 ORDER BY pk"),
            (Rows{"date", "user_id"}));
  EXPECT_EQ(query_rows(*c, "SELECT * FROM daily_time_totals ORDER BY date"),
            (Rows{"2024-03-01|||3600|0|1709300000", "2024-03-02|||120|0|1709390000"}));
  EXPECT_EQ(query_rows(*c, "SELECT * FROM sync_metadata"), Rows{"last_sync_timestamp|||1709390000"});
  EXPECT_EQ(query_rows(*c, "SELECT count(*) FROM sqlite_master WHERE name LIKE '%_v1'"), Rows{"0"});
}

TEST_F(Schema, TotalsTableWithUserIdButAnotherKeyIsLeftAlone) {
  {
    auto c = connection();
    ASSERT_TRUE(
        c->execute("CREATE TABLE daily_time_totals (date TEXT PRIMARY KEY, user_id TEXT NOT NULL DEFAULT '',"
                   " org_id TEXT NOT NULL DEFAULT '', total_seconds INTEGER NOT NULL DEFAULT 0,"
                   " break_seconds INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL)"));
  }
  EXPECT_EQ(migrate(), "🗄️  Schema migrations complete\n");
  auto c = connection();
  EXPECT_EQ(query_rows(*c, "SELECT name FROM pragma_table_info('daily_time_totals') WHERE pk > 0"), Rows{"date"});
}

TEST_F(Schema, FailingStepLeavesTheDatabaseExactlyAsItWas) {
  struct Case {
    const char* name;
    const char* extra_sql;  // run after the old layout
  };
  const Case cases[] = {
      {"stray renamed table", "CREATE TABLE daily_time_totals_v1 (x INTEGER)"},
      {"old table without updated_at",
       "DROP TABLE daily_time_totals; CREATE TABLE daily_time_totals (date TEXT PRIMARY KEY, total_seconds INTEGER)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    auto opened = open_pool(dir / "velkorin.db");
    ASSERT_TRUE(opened);
    Rows before;
    {
      auto c = (*opened)->acquire();
      load_old_layout(**c);
      ASSERT_TRUE((*c)->execute(test.extra_sql));
      before = query_rows(**c, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
    }
    ::testing::internal::CaptureStdout();
    auto result = run_schema_migrations(**opened);
    (void)::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DbErrorKind::Database);
    auto c = (*opened)->acquire();
    EXPECT_EQ(query_rows(**c, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(query_rows(**c, "SELECT count(*) FROM pragma_table_info('browser_events') WHERE name = 'user_id'"),
              Rows{"0"});
  }
}

}  // namespace
}  // namespace velkorin::db
