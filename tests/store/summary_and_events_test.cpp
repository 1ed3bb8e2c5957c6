#include "core/store/activity_store.hpp"
#include "core/store/row_decoders.hpp"
#include "core/store/sync_queries.hpp"
#include "support/store_fixture.hpp"

#include <gtest/gtest.h>

namespace velkorin::db {
namespace {

using Rows = std::vector<std::string>;

SessionSummary summary(std::uint64_t start, std::optional<std::uint64_t> end) {
  SessionSummary s;
  s.session_id = "s1";
  s.device_id = "dev";
  s.device_name = "box";
  s.start_time = start;
  s.end_time = end;
  s.total_duration = end ? *end - start : 0;
  s.top_applications = {{"Unknown", 120}, {"chrome", 45}};
  s.break_sessions = {BreakSession{"Lunch", 10, 70, 60, std::nullopt}};
  s.created_at = start;
  s.updated_at = end.value_or(start);
  return s;
}

BrowserActivity event(std::string id, std::string session, std::uint64_t timestamp) {
  BrowserActivity e;
  e.id = std::move(id);
  e.session_id = std::move(session);
  e.timestamp = timestamp;
  e.event_type = "page_view";
  e.url = "https://example.com/";
  e.domain = "example.com";
  e.page_title = "Example";
  e.duration = 30;
  e.viewport_width = 2147483648u;
  e.scroll_depth = 0.5;
  e.created_at = timestamp;
  return e;
}

using SummariesAndEvents = velkorin::testing::SignedInStoreTest;

TEST_F(SummariesAndEvents, SummaryUpsertKeepsTheFirstInsertColumns) {
  SessionSummary first = summary(100, std::nullopt);
  first.user_id = "42";
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, first));
  EXPECT_EQ(rows("SELECT top_applications, top_websites, break_sessions FROM session_summaries"),
            Rows{"[[\"Unknown\",120],[\"chrome\",45]]|[]|"
                 "[{\"break_type\":\"Lunch\",\"start_time\":10,\"end_time\":70,\"duration\":60,\"reason\":null}]"});
  ASSERT_TRUE(connection()->execute("UPDATE session_summaries SET synced_to_server = 1"));

  // The second write changes owner, device, start (to a later one) and
  // creation time and comes from nobody: only the start, totals, end,
  // organisation and update time follow it (the session's end summary dates
  // its start from its end and real length).
  SessionSummary second = summary(150, 500);
  second.user_id = std::nullopt;
  second.device_id = "other";
  second.device_name = "other";
  second.created_at = 999;
  ASSERT_TRUE(upsert_session_summary(slot, nobody, second));
  EXPECT_EQ(rows("SELECT user_id, org_id, device_id, device_name, start_time, end_time, total_duration, "
                 "synced_to_server, created_at, updated_at FROM session_summaries"),
            Rows{"42||dev|box|150|500|350|1|100|500"});

  // So is an earlier one.
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, summary(40, 500)));
  EXPECT_EQ(rows("SELECT start_time, created_at FROM session_summaries"), Rows{"40|100"});

  // A running session written again has no end.
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, summary(100, std::nullopt)));
  EXPECT_EQ(rows("SELECT end_time, org_id FROM session_summaries"), Rows{"NULL|7"});
}

TEST_F(SummariesAndEvents, SummaryWithoutUserIdStaysNobodysWhileSomeoneIsSignedIn) {
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, summary(100, 200)));
  EXPECT_EQ(rows("SELECT user_id, org_id FROM session_summaries"), Rows{"|7"});
}

TEST_F(SummariesAndEvents, BrowserEventsTakeTheSignedInUserAndSyncUnscaled) {
  ASSERT_TRUE(insert_browser_event(slot, signed_in, event("e2", "", 200)));
  ASSERT_TRUE(insert_browser_event(slot, signed_in, event("e1", "s1", 100)));
  ASSERT_TRUE(insert_browser_event(slot, nobody, event("e3", "s1", 50)));
  BrowserActivity changed = event("e1", "s1", 100);
  changed.page_title = "changed";
  ASSERT_TRUE(insert_browser_event(slot, signed_in, changed));
  EXPECT_EQ(rows("SELECT id, user_id, org_id, page_title, scroll_depth FROM browser_events ORDER BY id"),
            (Rows{"e1|42|7|Example|0.5", "e2|42|7|Example|0.5", "e3|||Example|0.5"}));

  // Events without a session are delivered like any other, oldest first.
  auto unsynced = get_unsynced_browser_events(slot, "42", 10);
  ASSERT_TRUE(unsynced) << unsynced.error().display();
  ASSERT_EQ(unsynced->size(), 2u);
  EXPECT_EQ((*unsynced)[0].id, "e1");
  EXPECT_EQ((*unsynced)[1].id, "e2");
  EXPECT_EQ((*unsynced)[0].scroll_depth, 0.5);
  EXPECT_EQ((*unsynced)[0].viewport_width, -2147483648);
  EXPECT_EQ(get_unsynced_browser_events(slot, "42", 1)->size(), 1u);
}

TEST_F(SummariesAndEvents, BreakRowsDecodeByName) {
  ASSERT_TRUE(
      connection()->execute("INSERT INTO breaks (id, session_id, user_id, org_id, reason, project_id, start_time,"
                            " intended_duration_seconds, end_time, duration_seconds, was_auto_ended, created_at) VALUES"
                            " ('b1', 's1', '42', '7', 'tea', 3, 100, 600, NULL, NULL, 0, 100),"
                            " ('b2', 's1', '42', '7', NULL, NULL, 50, 300, 80, NULL, 1, 50)"));
  auto c = connection();
  // Columns in another order than the record's: they are found by name.
  auto open = c->prepare(
      "SELECT intended_duration_seconds, start_time, task_name, task_id, project_name, project_id,"
      " reason, break_type, session_id, id FROM breaks WHERE end_time IS NULL");
  ASSERT_TRUE(open);
  auto open_rows = read_rows<ActiveBreak>(*open);
  ASSERT_TRUE(open_rows) << open_rows.error().message;
  ASSERT_EQ(open_rows->size(), 1u);
  const auto active = open_rows->begin();
  EXPECT_EQ(active->id, "b1");
  EXPECT_EQ(active->break_type, "Break");
  EXPECT_EQ(active->reason, "tea");
  EXPECT_EQ(active->project_id, 3);
  EXPECT_EQ(active->task_id, std::nullopt);
  EXPECT_EQ(active->intended_duration_seconds, 600);

  auto closed = c->prepare(
      "SELECT id, session_id, user_id, org_id, break_type, reason, project_id, project_name,"
      " task_id, task_name, start_time, end_time, intended_duration_seconds, duration_seconds,"
      " was_auto_ended FROM breaks WHERE end_time IS NOT NULL");
  ASSERT_TRUE(closed);
  auto records = read_rows<BreakRecord>(*closed);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ(records->front().duration_seconds, 0);  // NULL in a column that is not optional
  EXPECT_EQ(records->front().was_auto_ended, 1);

  auto missing = c->prepare("SELECT id FROM breaks");
  ASSERT_TRUE(missing);
  EXPECT_NE(read_rows<ActiveBreak>(*missing).error().message.find("no such column"), std::string::npos);
}

}  // namespace
}  // namespace velkorin::db
