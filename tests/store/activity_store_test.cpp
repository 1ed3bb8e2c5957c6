#include "core/store/activity_store.hpp"
#include "core/store/sync_queries.hpp"
#include "support/sample_records.hpp"
#include "support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velkorin::db {
namespace {

using Rows = std::vector<std::string>;

// Owned by whoever is signed in, with values at the edges of what the columns hold.
ActivityInterval interval(std::string id, std::string session, std::uint64_t timestamp) {
  ActivityInterval i = velkorin::testing::sample_interval();
  i.id = std::move(id);
  i.session_id = std::move(session);
  i.user_id.reset();
  i.timestamp = timestamp;
  i.window_title = "notes — \"draft\"\n";
  i.keystrokes = 4000000000u;
  i.project_id = std::uint64_t{18446744073709551615u};
  i.unusual_patterns = {"intensive_typing"};
  i.tags = {};
  i.last_sync_attempt = 5;
  i.created_at = timestamp;
  i.updated_at = timestamp;
  return i;
}

using ActivityStore = velkorin::testing::SignedInStoreTest;

TEST_F(ActivityStore, IntervalRoundTripsThroughItsRow) {
  ActivityInterval stored = interval("a", "s1", 1000);
  stored.user_id = "42";
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, stored));
  auto read = get_intervals_for_session(slot, "s1");
  ASSERT_TRUE(read) << read.error().display();
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front(), stored);
  EXPECT_EQ(rows("SELECT unusual_patterns, tags, project_id FROM activity_intervals"),
            Rows{"[\"intensive_typing\"]|[]|-1"});
}

TEST_F(ActivityStore, NonFiniteScoresAreStoredReadBackAndSentAsNull) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  ActivityInterval stored = interval("a", "s1", 1000);
  stored.focus_score = std::numeric_limits<double>::quiet_NaN();
  stored.productivity_score = inf;
  stored.distraction_level = -inf;
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, stored));
  auto read = get_intervals_for_session(slot, "s1");
  ASSERT_TRUE(read) << read.error().display();
  ASSERT_EQ(read->size(), 1u);
  EXPECT_TRUE(std::isnan(read->front().focus_score));
  EXPECT_EQ(read->front().productivity_score, inf);
  EXPECT_EQ(read->front().distraction_level, -inf);
  const auto sent = nlohmann::json::parse(serialize_activity_interval(read->front()));
  for (auto key : {"focus_score", "productivity_score", "distraction_level"}) EXPECT_TRUE(sent[key].is_null()) << key;

  SessionSummary summary;
  summary.session_id = "s1";
  summary.average_focus_score = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, summary));
  ASSERT_TRUE(upsert_session_summary(slot, signed_in, summary));
  EXPECT_EQ(rows("SELECT average_focus_score FROM session_summaries"), Rows{"NaN"});
}

TEST_F(ActivityStore, DuplicateIntervalKeepsTheFirstRow) {
  ActivityInterval first = interval("a", "s1", 1000);
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, first));
  first.window_title = "changed";
  EXPECT_TRUE(insert_activity_interval(slot, signed_in, first));
  EXPECT_EQ(rows("SELECT window_title FROM activity_intervals"), Rows{"notes — \"draft\"\n"});
}

TEST_F(ActivityStore, IntervalOwnershipComesFromTheSignedInUser) {
  struct Case {
    std::optional<std::string> own_user_id;
    bool signed_in;
    std::string expected;  // user_id|org_id
  };
  const Case cases[] = {
      {std::nullopt, true, "42|7"}, {"", true, "42|7"},   {"99", true, "99|7"},
      {std::nullopt, false, "|"},   {"99", false, "99|"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ActivityInterval i = interval("id-" + std::to_string(++n), "s1", 1000);
    i.user_id = c.own_user_id;
    ASSERT_TRUE(insert_activity_interval(slot, c.signed_in ? signed_in : nobody, i));
    EXPECT_EQ(rows("SELECT user_id || '|' || org_id FROM activity_intervals WHERE id = '" + i.id + "'"),
              Rows{c.expected})
        << n;
  }
}

TEST_F(ActivityStore, SessionReadIsOrderedAndFailsOnAValueOfTheWrongKind) {
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("late", "s1", 2000)));
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("early", "s1", 1000)));
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("other", "s2", 1500)));
  auto read = get_intervals_for_session(slot, "s1");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].id, "early");
  EXPECT_EQ((*read)[1].id, "late");
  EXPECT_TRUE(get_intervals_for_session(slot, "none")->empty());

  auto c = connection();
  ASSERT_TRUE(c->execute("UPDATE activity_intervals SET keystrokes = 'many' WHERE id = 'late'"));
  auto failed = get_intervals_for_session(slot, "s1");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, DbErrorKind::Database);
  EXPECT_NE(failed.error().message.find("keystrokes"), std::string::npos) << failed.error().message;
}

TEST_F(ActivityStore, EveryOperationFailsWithThePoolErrorWhileTheStoreIsClosed) {
  PoolSlot closed;
  const std::string expected = "Config error: DB pool not initialised — call db::init_db() at startup";
  EXPECT_EQ(insert_activity_interval(closed, signed_in, interval("a", "s", 1)).error().display(), expected);
  EXPECT_EQ(get_intervals_for_session(closed, "s").error().display(), expected);
  EXPECT_EQ(get_last_sync_timestamp(closed, "42").error().display(), expected);
  EXPECT_EQ(set_last_sync_timestamp(closed, signed_in, "42", 1).error().display(), expected);
  EXPECT_EQ(get_unsynced_intervals(closed, "42", 10).error().display(), expected);
  EXPECT_EQ(update_break_end(closed, "b", 1, 1, false).error().display(), expected);
  EXPECT_EQ(delete_malformed_intervals(closed).error().display(), expected);
}

TEST_F(ActivityStore, MalformedIntervalPurgeDeletesOnlyRowsWithoutASessionAndCountsThem) {
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("kept", "s1", 1000)));
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("orphan-1", "", 1100)));
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("orphan-2", "", 1200)));
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval("blank", " ", 1300)));

  auto deleted = delete_malformed_intervals(slot);
  ASSERT_TRUE(deleted) << deleted.error().display();
  EXPECT_EQ(*deleted, 2u);
  EXPECT_EQ(rows("SELECT id FROM activity_intervals ORDER BY id"), (Rows{"blank", "kept"}));
  EXPECT_EQ(delete_malformed_intervals(slot).value_or(99), 0u) << "nothing left to purge";
}

TEST_F(ActivityStore, LastSyncTimestampIsPerUserAndParsedStrictly) {
  EXPECT_EQ(get_last_sync_timestamp(slot, "42").value(), std::nullopt);
  struct Case {
    const char* stored;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {{"+42", 42},           {"-5", -5},         {" 42", std::nullopt},
                        {"42a", std::nullopt}, {"", std::nullopt}, {"9223372036854775808", std::nullopt}};
  for (const auto& c : cases) {
    auto conn = connection();
    ASSERT_TRUE(conn->execute(("INSERT OR REPLACE INTO sync_metadata (key, user_id, value) VALUES "
                               "('last_sync_timestamp', 'raw', '" +
                               std::string(c.stored) + "')")
                                  .c_str()));
    EXPECT_EQ(get_last_sync_timestamp(slot, "raw").value(), c.expected) << c.stored;
  }

  ASSERT_TRUE(set_last_sync_timestamp(slot, signed_in, "42", 100));
  ASSERT_TRUE(set_last_sync_timestamp(slot, signed_in, "43", 5));
  ASSERT_TRUE(set_last_sync_timestamp(slot, nobody, "42", -200));
  EXPECT_EQ(get_last_sync_timestamp(slot, "42").value(), -200);
  EXPECT_EQ(get_last_sync_timestamp(slot, "43").value(), 5);
  EXPECT_EQ(rows("SELECT user_id, org_id, value FROM sync_metadata WHERE user_id != 'raw' ORDER BY user_id"),
            (Rows{"42||-200", "43|7|5"}));
}

TEST_F(ActivityStore, UnsyncedIntervalsAreEveryUndeliveredRowOfTheUserOldestFirst) {
  for (auto [id, session, ts] : {std::tuple{"t3", "s1", 300},
                                 {"t1", "s1", 100},
                                 {"t2", "s2", 200},
                                 {"no-session", "", 50},
                                 {"synced", "s1", 60}}) {
    ASSERT_TRUE(insert_activity_interval(slot, signed_in, interval(id, session, ts)));
  }
  ActivityInterval foreign = interval("foreign", "s1", 10);
  foreign.user_id = "99";
  ASSERT_TRUE(insert_activity_interval(slot, signed_in, foreign));
  ASSERT_TRUE(connection()->execute("UPDATE activity_intervals SET synced_to_server = 1 WHERE id = 'synced'"));
  // The last sync time does not hide anything: rows older than it are still sent.
  ASSERT_TRUE(set_last_sync_timestamp(slot, signed_in, "42", 1000));

  const auto ids = [&](std::int64_t limit) {
    std::vector<std::string> out;
    auto unsynced = get_unsynced_intervals(slot, "42", limit);
    EXPECT_TRUE(unsynced);
    for (const auto& i : unsynced.value_or(std::vector<ActivityInterval>{})) out.push_back(i.id);
    return out;
  };
  EXPECT_EQ(ids(10), (Rows{"t1", "t2", "t3"}));
  EXPECT_EQ(ids(2), (Rows{"t1", "t2"}));
  EXPECT_EQ(ids(0), Rows{});
  EXPECT_EQ(ids(-1), (Rows{"t1", "t2", "t3"}));

  // The service took t1 and refused t2: only t1 is marked, so t2 comes again.
  ASSERT_TRUE(connection()->execute("UPDATE activity_intervals SET synced_to_server = 1 WHERE id = 't1'"));
  EXPECT_EQ(ids(10), (Rows{"t2", "t3"}));
}

// The end of a break already delivered while open must be sent again.
TEST_F(ActivityStore, BreakEndSetsItsThreeColumnsAndMarksTheRowUndelivered) {
  ASSERT_TRUE(connection()->execute(
      "INSERT INTO breaks (id, session_id, user_id, org_id, start_time, intended_duration_seconds, synced_to_server,"
      " created_at) VALUES ('b1', 's1', '42', '7', 100, 600, 1, 100)"));
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(update_break_end(slot, "b1", 400, 300, true));
  ASSERT_TRUE(update_break_end(slot, "missing", 1, 1, false));
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "📝 DB: Break ended — id=b1 duration=300s auto=true\n"
            "📝 DB: Break ended — id=missing duration=1s auto=false\n");
  EXPECT_EQ(rows("SELECT end_time, duration_seconds, was_auto_ended, synced_to_server, start_time FROM breaks"),
            Rows{"400|300|1|0|100"});
}

TEST(UserStateTest, ContextIsTheTwoIdsAsDecimalText) {
  UserState state;
  EXPECT_EQ(state.context().user_id, "");
  EXPECT_EQ(state.context().org_id, "");
  state.set(velkorin::testing::store_user(18446744073709551615u, 3));
  const UserContext context = get_user_context(state);
  EXPECT_EQ(context.user_id, "18446744073709551615");
  EXPECT_EQ(context.org_id, "3");
  std::optional<User> copy = state.copy();
  state.clear();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->organisationId, 3u);
  EXPECT_FALSE(state.copy());
}

}  // namespace
}  // namespace velkorin::db
