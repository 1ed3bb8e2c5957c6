// What the sync pass writes to the store: marks in one transaction per kind,
// breaks in chunks, and the purge of old synced rows.
#include "support/sync_fixture.hpp"

#include "core/store/sync_marks.hpp"

#include <gmock/gmock.h>

namespace velkorin::testing {
namespace {

class SyncStoreTest : public SyncTest {};

TEST_F(SyncStoreTest, MarksTwoHundredFiftyBreaksInChunks) {
  std::vector<std::string> ids;
  for (int n = 0; n < 250; ++n) {
    ids.push_back(fmt::format("b{:03}", n));
    add_break(ids.back(), kSession1, 1'767'250'000 + n);
  }
  auto unsynced = db::get_unsynced_breaks(slot, "42");
  ASSERT_TRUE(unsynced);
  EXPECT_EQ(unsynced->size(), 250u);
  log::Capture capture;
  ASSERT_TRUE(db::mark_breaks_synced(slot, ids));
  EXPECT_THAT(capture.lines(log::Stream::Out), ::testing::ElementsAre("📝 DB: Marked 250 break(s) as synced"));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM breaks WHERE synced_to_server = 1"), std::vector<std::string>{"250"});
}

TEST_F(SyncStoreTest, AMarkThatFailsLeavesEveryRowOfItsKindUnmarked) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession1, 1'767'250'060);
  // A trigger refuses the second update, after the first one ran.
  auto c = connection();
  ASSERT_TRUE(
      c->execute("CREATE TRIGGER refuse BEFORE UPDATE ON activity_intervals WHEN OLD.id = 'i2' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(db::mark_intervals_synced(slot, {"i1", "i2"}, 100));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM activity_intervals WHERE synced_to_server = 1"), std::vector<std::string>{"0"});
}

TEST_F(SyncStoreTest, PurgesOldSyncedRowsAndCompactsOnlyAbove1000) {
  for (const int count : {1000, 1001}) {
    SCOPED_TRACE(count);
    {
      auto c = connection();
      auto transaction = sqlite::Transaction::begin(*c);
      ASSERT_TRUE(transaction);
      for (int n = 0; n < count; ++n) {
        auto i = sample_interval();
        i.id = fmt::format("p{}_{}", count, n);
        ASSERT_TRUE(db::insert_activity_interval(*c, {"42", "7"}, i));
      }
      ASSERT_TRUE(c->execute("UPDATE activity_intervals SET synced_to_server = 1, updated_at = 100"));
      ASSERT_TRUE(transaction->commit());
    }
    add_interval("recent", kSession1, 1'767'250'000);  // unsynced: kept
    log::Capture capture;
    const auto purged = db::purge_old_synced_data(slot, "42", 1000);
    EXPECT_EQ(purged.total(), count);
    EXPECT_EQ(purged.vacuumed, count > 1000);
    EXPECT_THAT(capture.lines(log::Stream::Out),
                ::testing::ElementsAre(fmt::format(
                    "🧹 Purged {} synced rows for user 42 (intervals: {}, events: 0, sessions: 0)", count, count)));
    EXPECT_EQ(rows("SELECT id FROM activity_intervals"), std::vector<std::string>{"recent"});
    ASSERT_TRUE(connection()->execute("DELETE FROM activity_intervals"));
  }
}

}  // namespace
}  // namespace velkorin::testing
