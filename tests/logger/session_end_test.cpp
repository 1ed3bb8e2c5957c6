#include "core/logger/session_end.hpp"
#include "core/logger/session_summary_builder.hpp"
#include "core/time/unix_time.hpp"
#include "support/logger_fixture.hpp"
#include "support/sample_records.hpp"

namespace velkorin::testing {
namespace {

using Rows = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;

ActivityInterval work(std::string app, std::uint64_t timestamp, std::uint64_t active, std::string type = "productive") {
  ActivityInterval i = sample_interval();
  i.id = app + std::to_string(timestamp);
  i.application_name = std::move(app);
  i.activity_type = std::move(type);
  i.timestamp = timestamp;
  i.interval_duration = 60;
  i.active_duration = active;
  i.idle_duration = 60 - active;
  i.domain = std::nullopt;
  i.unusual_patterns = {};
  i.notes = std::nullopt;
  return i;
}

ActivityInterval break_interval(std::uint64_t timestamp, std::string category, std::optional<std::string> notes) {
  ActivityInterval i = work("break", timestamp, 0, "break");
  i.category = std::move(category);
  i.interval_duration = 300;
  i.notes = std::move(notes);
  i.keystrokes = 500;  // a break's counts stay out of the input totals
  return i;
}

TEST(SummarizeSession, TotalsWorkAndBreaksApartAndRanksTheTopTen) {
  std::vector<ActivityInterval> intervals;
  for (std::uint64_t k = 0; k < 12; ++k) intervals.push_back(work("app" + std::to_string(k), 1000 + k, k));
  intervals[0].user_id = "7";
  intervals[3].activity_type = "distracting";
  intervals[4].activity_type = "neutral";
  intervals[5].activity_type = "other";
  intervals[5].domain = "example.com";
  intervals[6].domain = "";
  intervals[7].domain = "example.com";
  intervals[8].unusual_patterns = {"balanced_activity"};
  intervals[1].focus_score = 0.5;
  intervals.push_back(break_interval(2000, "", "lunch"));
  intervals.push_back(break_interval(2400, "Coffee", std::nullopt));
  intervals.back().unusual_patterns = {"unusually_high_clicks"};

  // The session began 60 s before its first interval closed at 1000.
  const auto s = summarize_session({"s", 5000, 940, "dev", "box"}, intervals);
  EXPECT_EQ(s.user_id, "7");
  EXPECT_EQ(s.start_time, 940u) << "the session's start, not its first interval's end";
  EXPECT_EQ(s.created_at, 940u);
  EXPECT_EQ(s.end_time, 5000u);
  EXPECT_EQ(s.updated_at, 5000u);
  EXPECT_EQ(s.total_duration, 2400u - 940) << "from the first interval's start to the last one's end";
  EXPECT_EQ(s.active_time, 66u);  // 0 + 1 + … + 11
  EXPECT_EQ(s.idle_time, 12u * 60 - 66);
  EXPECT_EQ(s.productive_time, 66u - 3 - 4 - 5);
  EXPECT_EQ(s.distracting_time, 3u);
  EXPECT_EQ(s.neutral_time, 4u);
  EXPECT_EQ(s.total_break_time, 600u);
  EXPECT_EQ(s.break_sessions, (std::vector<BreakSession>{{"Unknown", 2000, 2300, 300, "lunch"},
                                                         {"Coffee", 2400, 2700, 300, std::nullopt}}));
  EXPECT_EQ(s.total_keystrokes, 12u * 120);
  EXPECT_EQ(s.total_mouse_clicks, 12u * 4);
  EXPECT_EQ(s.total_window_switches, 12u);
  EXPECT_EQ(s.average_focus_score, (11 * 1.0 + 0.5) / 12);
  EXPECT_EQ(s.average_productivity_score, 0.75);
  EXPECT_EQ(s.intervals_count, 14u);
  EXPECT_EQ(s.top_applications, (Pairs{{"app11", 11},
                                       {"app10", 10},
                                       {"app9", 9},
                                       {"app8", 8},
                                       {"app7", 7},
                                       {"app6", 6},
                                       {"app5", 5},
                                       {"app4", 4},
                                       {"app3", 3},
                                       {"app2", 2}}));
  EXPECT_EQ(s.top_websites, (Pairs{{"example.com", 12}}));
  EXPECT_EQ(s.unusual_patterns_detected, 2u);
  EXPECT_FALSE(s.synced_to_server);
}

TEST(SummarizeSession, WithoutWorkIntervalsAveragesAreZero) {
  const struct {
    std::vector<ActivityInterval> intervals;
    std::uint64_t duration, breaks;
    std::optional<std::string> user;
  } cases[] = {
      {{}, 0, 0, std::nullopt},  // nothing tracked
      {{break_interval(4500, "Lunch", std::nullopt), break_interval(4800, "Tea", std::nullopt)}, 600, 600, "42"},
  };
  for (const auto& c : cases) {
    const auto s = summarize_session({"s", 5000, 4000, "dev", "box"}, c.intervals);
    EXPECT_EQ(s.start_time, 4000u);
    EXPECT_EQ(s.total_duration, c.duration);
    EXPECT_EQ(s.total_break_time, c.breaks);
    EXPECT_EQ(s.user_id, c.user);
    EXPECT_EQ(s.average_focus_score, 0.0);
    EXPECT_EQ(s.active_time, 0u);
    EXPECT_EQ(s.intervals_count, c.intervals.size());
    EXPECT_TRUE(s.top_applications.empty());
  }
}

// The tracked time is what the intervals cover, pauses before the first and
// after the last left out, a tail (dated by its start) included; breaks come
// from the session's break rows.
TEST(SummarizeSession, TracksTheIntervalsSpanAndCountsTheSessionsBreaks) {
  ActivityInterval tail = work("code", 1300, 15);
  tail.interval_duration = 15;
  tail.notes = "partial_interval_on_stop";
  const struct {
    const char* name;
    std::vector<ActivityInterval> intervals;
    std::uint64_t duration;
  } cases[] = {
      {"one closed interval", {work("code", 1100, 40)}, 60},
      {"two in a row", {work("code", 1100, 40), work("code", 1160, 40)}, 120},
      {"a pause between", {work("code", 1100, 40), work("code", 1260, 40)}, 220},
      {"a tail after a closed one", {work("code", 1100, 40), tail}, 1315 - 1040},
      {"a tail alone", {tail}, 15},
  };
  BreakRecord lunch;
  lunch.break_type = "lunch";
  lunch.reason = "hungry";
  lunch.start_time = 1110;
  lunch.end_time = 1200;
  lunch.duration_seconds = 90;
  BreakRecord coffee = lunch;
  coffee.break_type = "coffee";
  coffee.reason = std::nullopt;
  coffee.start_time = 1210;
  coffee.end_time = 1240;
  coffee.duration_seconds = 30;
  for (const auto& c : cases) {
    // The session began at 900 and ends at 2000: long pauses on both sides.
    const auto s = summarize_session({"s", 2000, 900, "dev", "box"}, c.intervals, {lunch, coffee});
    EXPECT_EQ(s.total_duration, c.duration) << c.name;
    EXPECT_EQ(s.start_time, 900u) << c.name;
    EXPECT_EQ(s.end_time, 2000u) << c.name;
    EXPECT_EQ(s.total_break_time, 120u) << c.name;
    EXPECT_EQ(s.break_sessions, (std::vector<BreakSession>{{"lunch", 1110, 1200, 90, "hungry"},
                                                           {"coffee", 1210, 1240, 30, std::nullopt}}))
        << c.name;
  }
}

class SessionEndTest : public LoggerTest {
protected:
  void SetUp() override {
    LoggerTest::SetUp();
    session = start_new_session(logger, "42").value();
    for (auto i : {work("code", 1'772'442'010, 50), work("slack", 1'772'442'070, 20, "neutral")}) {
      i.session_id = session;
      ASSERT_TRUE(db::insert_activity_interval(parts.slot, state.user_state, i));
    }
    state.logger.last_log_timestamp = 1'772'442'070;
    state.logger.recent_intervals.append(sample_interval());
    parts.clock.advance(10min);
  }
  std::string session;
};

TEST_F(SessionEndTest, StoresTheSummaryThenClearsTheSessionAndASecondEndIsHarmless) {
  ::testing::internal::CaptureStdout();
  auto summary = end_session_and_summarize(logger);
  ASSERT_TRUE(summary) << summary.error();
  EXPECT_EQ(summary->session_id, session);
  EXPECT_EQ(summary->intervals_count, 2u);
  EXPECT_EQ(summary->active_time, 70u);
  EXPECT_EQ(summary->end_time, unix_seconds(kStart).value() + 600);
  EXPECT_EQ(summary->start_time, unix_seconds(kStart).value());
  EXPECT_EQ(summary->total_duration, 120u) << "the two intervals, not the ten minutes since the start";
  EXPECT_EQ(get_current_session_id(state), "");
  EXPECT_EQ(state.logger.last_log_timestamp.load(), 0u);
  EXPECT_TRUE(state.logger.recent_intervals.snapshot().empty());
  EXPECT_EQ(parts.rows("SELECT session_id, end_time, intervals_count, active_time, top_applications "
                       "FROM session_summaries"),
            Rows{session + "|" + std::to_string(*summary->end_time) + "|2|70|[[\"code\",50],[\"slack\",20]]"});

  auto again = end_session_and_summarize(logger);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->session_id, "");
  EXPECT_EQ(again->device_id, parts.device.get_device_id());
  EXPECT_EQ(again->device_name, "test-pc");
  EXPECT_EQ(again->end_time, std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "🔄 Reset LAST_LOG_TIMESTAMP after session end - next session will start fresh\n"
            "✅ Ended session: " +
                session +
                "\n"
                "⚠️ end_current_session called but no active session — skipping duplicate end\n");
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries"), Rows{"1"});
}

TEST_F(SessionEndTest, TheStoredSummaryCountsTheSessionsClosedBreaksOnly) {
  const auto start = static_cast<std::int64_t>(unix_seconds(kStart).value());
  store_break(parts, "b1", session, start + 100, start + 400);
  store_break(parts, "b2", session, start + 450, start + 470);
  store_break(parts, "other", "20260301_080000_0001_abcdef12", start + 100, start + 400);
  store_break(parts, "open", session, start + 500, 0);
  auto summary = end_session_and_summarize(logger);
  ASSERT_TRUE(summary) << summary.error();
  EXPECT_EQ(parts.rows("SELECT total_duration, total_break_time, break_sessions FROM session_summaries"),
            Rows{fmt::format("120|320|[{{\"break_type\":\"coffee\",\"start_time\":{},\"end_time\":{},\"duration\":"
                             "300,\"reason\":null}},{{\"break_type\":\"coffee\",\"start_time\":{},\"end_time\":{},"
                             "\"duration\":20,\"reason\":null}}]",
                             start + 100, start + 400, start + 450, start + 470)});
}

// A shutdown ends tracking (and with it the session), then ends what is left and cleans up on exit.
TEST_F(SessionEndTest, TheShutdownsLaterEndsEndOnlyASessionStillOpenAndSayNothingOtherwise) {
  ::testing::internal::CaptureStdout();
  end_open_logger_session(logger);
  EXPECT_EQ(get_current_session_id(state), "");
  end_open_logger_session(logger);
  end_open_logger_session(logger);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "🔄 Reset LAST_LOG_TIMESTAMP after session end - next session will start fresh\n"
            "✅ Ended session: " +
                session + "\n");
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries"), Rows{"1"});
}

TEST_F(SessionEndTest, AFailedWriteLeavesTheSessionRunning) {
  ASSERT_TRUE(
      db::connect(parts.slot)
          .value()
          ->execute(
              "CREATE TRIGGER refuse BEFORE UPDATE ON session_summaries BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  ::testing::internal::CaptureStderr();
  end_logger_session(logger);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "❌ Failed to end session: SQLite error: locked\n");
  EXPECT_EQ(get_current_session_id(state), session);
  EXPECT_EQ(state.logger.last_log_timestamp.load(), 1'772'442'070u);
  EXPECT_EQ(state.logger.recent_intervals.snapshot().size(), 1u);
}

TEST_F(SessionEndTest, ARunEndsOnlyItsOwnSession) {
  auto summary = end_session_and_summarize(logger, std::string_view("20260301_080000_0009_deadbeef"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->session_id, "");
  EXPECT_EQ(get_current_session_id(state), session);
  EXPECT_EQ(parts.rows("SELECT end_time FROM session_summaries"), Rows{"NULL"});
}

}  // namespace
}  // namespace velkorin::testing
