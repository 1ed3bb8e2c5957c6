#include "core/state/session_id.hpp"
#include "core/time/unix_time.hpp"
#include "support/logger_fixture.hpp"
#include "support/sample_records.hpp"

namespace velkorin::testing {
namespace {

using Rows = std::vector<std::string>;

TEST(SessionId, JoinsLocalTimeCounterAndUuidPrefix) {
  const auto at = date::local_days{date::year{2026} / 3 / 2} + std::chrono::hours{14} + std::chrono::minutes{5} +
                  std::chrono::seconds{7};
  const struct {
    std::uint64_t counter;
    const char* expected;
  } cases[] = {
      {0, "20260302_140507_0000_3f2a9c1e"},
      {1, "20260302_140507_0001_3f2a9c1e"},
      {9999, "20260302_140507_9999_3f2a9c1e"},
      {10000, "20260302_140507_10000_3f2a9c1e"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_session_id(at, c.counter, "3f2a9c1e-7d4b-4c2a-9e1f-0123456789ab"), c.expected);
}

class SessionsTest : public LoggerTest {};

TEST_F(SessionsTest, StartUpEmptiesTheSessionAndTheFirstSessionCountsOne) {
  LoggerParts kolkata(date::locate_zone("Asia/Kolkata"));
  ASSERT_TRUE(kolkata.open_store());
  ActivityLogger local{kolkata.state, {input, windows, idle}, kolkata.device, kolkata.env, kolkata.folders};
  EXPECT_FALSE(get_current_session_id(kolkata.state).empty()) << "a reader before start-up sees an identifier";

  ASSERT_TRUE(init_activity_logger(kolkata.state));
  EXPECT_EQ(get_current_session_id(kolkata.state), "");
  EXPECT_EQ(kolkata.state.logger.session_start_time.load(), unix_seconds(kStart).value());

  // 09:00 UTC is 14:30 in Kolkata; two starts in one second differ in counter and UUID.
  EXPECT_EQ(start_new_session(local, std::nullopt), "20260302_143000_0001_00000002");
  EXPECT_EQ(start_new_session(local, std::nullopt), "20260302_143000_0002_00000003");
  EXPECT_EQ(get_current_session_id(kolkata.state), "20260302_143000_0002_00000003");
}

TEST_F(SessionsTest, StartWritesAnEmptySummaryAndRestartsTheTiming) {
  state.logger.last_log_timestamp = 123;
  state.logger.recent_intervals.append(sample_interval());
  parts.clock.advance(5s);
  auto anonymous = start_new_session(logger, std::nullopt);
  ASSERT_TRUE(anonymous);
  auto owned = start_new_session(logger, "42");
  ASSERT_TRUE(owned);

  EXPECT_EQ(state.logger.last_log_timestamp.load(), 0u);
  EXPECT_TRUE(state.logger.recent_intervals.snapshot().empty());
  EXPECT_EQ(state.logger.session_start_time.load(), unix_seconds(kStart).value() + 5);
  const auto device = parts.device.get_device_id();
  EXPECT_EQ(parts.rows("SELECT session_id, user_id, device_id = '" + device +
                       "', device_name, start_time = created_at AND start_time = updated_at, end_time, "
                       "total_duration, intervals_count, top_applications, break_sessions, synced_to_server "
                       "FROM session_summaries ORDER BY session_id"),
            (Rows{*anonymous + "||1|test-pc|1|NULL|0|0|[]|[]|0", *owned + "|42|1|test-pc|1|NULL|0|0|[]|[]|0"}));
  // The first session was left as it was written: nothing ended it.
}

TEST_F(SessionsTest, AFailedSummaryWriteStillMakesTheSessionCurrent) {
  ASSERT_TRUE(
      db::connect(parts.slot)
          .value()
          ->execute(
              "CREATE TRIGGER refuse BEFORE INSERT ON session_summaries BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  state.logger.last_log_timestamp = 99;
  auto started = start_new_session(logger, std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "SQLite error: read-only");
  EXPECT_EQ(get_current_session_id(state), "20260302_090000_0001_00000002");
  EXPECT_EQ(state.logger.last_log_timestamp.load(), 0u);
}

// A kill leaves the session's first summary row; the program that starts
// next knows no current session (its logger start-up empties it).
TEST_F(SessionsTest, TheStartAfterAKillClosesTheUsersKilledSessionsFromTheirRows) {
  const auto start = unix_seconds(kStart).value();
  const auto killed = start_new_session(logger, "42").value();
  for (std::uint64_t close : {start + 60, start + 120, start + 300}) {
    ActivityInterval i = sample_interval();
    i.id = "i" + std::to_string(close);
    i.session_id = killed;
    i.timestamp = close;
    i.interval_duration = 60;
    i.active_duration = 50;
    i.idle_duration = 10;
    i.keystrokes = 7;
    i.notes = std::nullopt;
    ASSERT_TRUE(db::insert_activity_interval(parts.slot, state.user_state, i));
  }
  store_break(parts, "b1", killed, static_cast<std::int64_t>(start + 130), static_cast<std::int64_t>(start + 230));
  const auto empty_killed = start_new_session(logger, "42").value();
  const auto someone_else = start_new_session(logger, "43").value();
  const auto nobody = start_new_session(logger, std::nullopt).value();

  parts.clock.advance(2h);
  ASSERT_TRUE(init_activity_logger(state));
  ::testing::internal::CaptureStdout();
  const auto next = start_new_session(logger, "42").value();
  const auto out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("🔚 Closed the unended session " + killed + " from its 3 stored intervals (300s tracked)\n"),
            std::string::npos)
      << out;

  EXPECT_EQ(
      parts.rows("SELECT session_id, end_time - " + std::to_string(start) +
                 ", total_duration, active_time, idle_time, total_keystrokes, total_break_time, "
                 "intervals_count, updated_at - " +
                 std::to_string(start) + " FROM session_summaries ORDER BY start_time, session_id"),
      (Rows{killed + "|300|300|150|30|21|100|3|300", empty_killed + "|0|0|0|0|0|0|0|0",
            someone_else + "|NULL|0|0|0|0|0|0|0", nobody + "|NULL|0|0|0|0|0|0|0", next + "|NULL|0|0|0|0|0|0|7200"}));
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries WHERE session_id = '" + killed +
                       "' AND break_sessions LIKE '%\"duration\":100%'"),
            Rows{"1"});
}

TEST_F(SessionsTest, TheCurrentSessionIsNotClosedByANewStart) {
  const auto current = start_new_session(logger, "42").value();
  ASSERT_TRUE(start_new_session(logger, "42"));
  EXPECT_EQ(parts.rows("SELECT end_time FROM session_summaries WHERE session_id = '" + current + "'"), Rows{"NULL"});
}

TEST_F(SessionsTest, AClockBeforeTheEpochChangesNothingButTheCounter) {
  ASSERT_TRUE(start_new_session(logger, std::nullopt));
  const auto current = get_current_session_id(state);
  parts.clock.set_now(Clock::SystemTime{} - 1s);
  auto started = start_new_session(logger, std::nullopt);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), kClockBeforeEpoch);
  EXPECT_EQ(get_current_session_id(state), current);
  EXPECT_EQ(state.logger.session_id_counter.load(), 3u);
  EXPECT_EQ(init_activity_logger(state), std::unexpected(std::string(kClockBeforeEpoch)));
  EXPECT_EQ(get_current_session_id(state), current);
}

}  // namespace
}  // namespace velkorin::testing
