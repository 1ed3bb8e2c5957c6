// The purge after each sync pass and the start-up clean-up of intervals
// without a session: they delete exactly their rows, on a store from before
// their indexes too, and their work does not grow with the history kept.
#include "core/store/activity_store.hpp"
#include "core/store/sync_marks.hpp"
#include "support/history_rows.hpp"
#include "support/store_fixture.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace velkorin::db {
namespace {

using velkorin::testing::history_rows_sql;
using velkorin::testing::HistoryRows;
using Rows = std::vector<std::string>;

constexpr std::int64_t kCutoff = 1'000'000;

class Cleanup : public velkorin::testing::StoreTest {
protected:
  void add(const HistoryRows& rows) { ASSERT_TRUE(connection()->execute(history_rows_sql(rows).c_str())); }

  // The rows left in the three purged tables, by id.
  Rows left() {
    return rows(
        "SELECT id FROM activity_intervals UNION ALL SELECT id FROM browser_events "
        "UNION ALL SELECT session_id FROM session_summaries ORDER BY 1");
  }

  // Virtual machine steps `work` takes on the store's one pooled connection,
  // which the test borrows and returns around it.
  template <class Work>
  std::int64_t steps(Work work) {
    std::int64_t count = 0;
    const auto counter = [](void* n) {
      ++*static_cast<std::int64_t*>(n);
      return 0;
    };
    sqlite3_progress_handler(connection()->handle(), 1, counter, &count);
    work();
    sqlite3_progress_handler(connection()->handle(), 0, nullptr, nullptr);
    return count;
  }
};

TEST_F(Cleanup, PurgeDeletesOnlyTheUsersSyncedRowsOlderThanTheCutOffOnAStoreFromBeforeItsIndexes) {
  // A store written before the purge had indexes of its own, holding rows.
  for (const char* index : {"idx_intervals_purge", "idx_browser_events_purge", "idx_sessions_purge"})
    ASSERT_TRUE(connection()->execute((std::string("DROP INDEX ") + index).c_str()));
  add({.prefix = "old-", .user_id = "42", .count = 2, .synced = true, .written = kCutoff - 1});
  add({.prefix = "edge-", .user_id = "42", .count = 1, .synced = true, .written = kCutoff});
  add({.prefix = "unsent-", .user_id = "42", .count = 1, .synced = false, .written = kCutoff - 1});
  add({.prefix = "other-", .user_id = "43", .count = 1, .synced = true, .written = kCutoff - 1});

  ::testing::internal::CaptureStdout();
  const auto migrated = run_schema_migrations(*slot.pool());
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(migrated) << migrated.error().display();
  EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name LIKE '%_purge' ORDER BY name"),
            (Rows{"idx_browser_events_purge", "idx_intervals_purge", "idx_sessions_purge"}));

  const auto purged = purge_old_synced_data(slot, "42", kCutoff);
  EXPECT_EQ(purged.intervals, 2);
  EXPECT_EQ(purged.browser_events, 2);
  EXPECT_EQ(purged.sessions, 2);
  EXPECT_EQ(left(), (Rows{"edge-e1", "edge-i1", "edge-s1", "other-e1", "other-i1", "other-s1", "unsent-e1", "unsent-i1",
                          "unsent-s1"}));
  EXPECT_EQ(purge_old_synced_data(slot, "42", kCutoff).total(), 0) << "nothing left to purge";
}

TEST_F(Cleanup, WorkWithNothingToDeleteDoesNotGrowWithTheHistory) {
  // Synced rows inside the retention window and intervals that all have a
  // session: both clean-ups find nothing, at 100 rows as at 10 000.
  const auto purge = [this] { EXPECT_EQ(purge_old_synced_data(slot, "42", kCutoff).total(), 0); };
  const auto clean = [this] { EXPECT_EQ(delete_malformed_intervals(slot).value_or(99), 0u); };
  add({.prefix = "a-", .user_id = "42", .count = 100, .synced = true, .written = kCutoff + 10});
  const std::int64_t purge_small = steps(purge);
  const std::int64_t clean_small = steps(clean);
  add({.prefix = "b-", .user_id = "42", .count = 9'900, .synced = true, .written = kCutoff + 10});
  const std::int64_t purge_large = steps(purge);
  const std::int64_t clean_large = steps(clean);

  ASSERT_GT(purge_small, 0) << "the counter sits on the connection the purge uses";
  // A scan of the extra rows would take tens of thousands of steps more; a
  // search through an index takes the same few.
  EXPECT_LE(purge_large, purge_small + 10) << purge_small << " steps at 100 rows";
  EXPECT_LE(clean_large, clean_small + 10) << clean_small << " steps at 100 rows";
}

}  // namespace
}  // namespace velkorin::db
