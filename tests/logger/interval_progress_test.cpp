#include "core/logger/interval_progress.hpp"
#include "core/logger/logger_stop.hpp"
#include "core/state/totals_mark.hpp"
#include "core/time/local_date.hpp"
#include "core/time/unix_time.hpp"
#include "core/totals/daily_totals.hpp"
#include "core/totals/daily_totals_store.hpp"
#include "support/logger_fixture.hpp"

namespace velkorin::testing {
namespace {

using Kind = InputEvent::Kind;

class IntervalProgressTest : public LoggerTest {
protected:
  void SetUp() override {
    LoggerTest::SetUp();
    state.user_state.set(user_42());
  }
  // A kill -9: the run ends, and nothing of the stop happens (no tail, no session end).
  void kill() {
    state.is_tracking = false;
    logger.stop_runs();
  }
  std::string in_session(const std::string& what, const std::string& session) {
    return parts.rows("SELECT " + what + " FROM activity_intervals WHERE session_id = '" + session + "'").at(0);
  }
  std::string progress_rows() { return parts.rows("SELECT COUNT(*) FROM open_interval").at(0); }
};

// A kill at any moment of an interval loses at most the seconds since its
// progress was last written (every 10 s of tracked time): the next start
// stores the rest as the session's tail, dated from the interval's start, and
// a second start (or a kill just after a close, whose progress names the
// interval the close stored) stores nothing twice.
TEST_F(IntervalProgressTest, AKilledRunLosesAtMostTheSecondsSinceTheLastWrite) {
  const struct {
    int tracked;  // seconds tracked before the kill
    std::uint64_t stored, tail;
  } cases[] = {
      {8, 0, 0},     // before the first write: the 8 s are all that is lost
      {35, 30, 30},  // the first minute
      {60, 60, 0},   // right at a close: its progress is the interval the close stored
      {60 + 59, 110, 50}, {3 * 60 + 25, 200, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracked);
    start_tracking();
    const auto session = get_current_session_id(state);
    const auto started = state.logger.session_start_time.load();
    ASSERT_TRUE(eventually([&] { return input.running(); }));
    ASSERT_TRUE(input.emit(InputEvent{Kind::KeyDown}));
    tick(c.tracked);
    kill();

    for (int start = 0; start < 2; ++start) {
      recover_open_interval(state);
      EXPECT_EQ(progress_rows(), "0");
      EXPECT_EQ(in_session("IFNULL(SUM(interval_duration), 0)", session), std::to_string(c.stored));
      EXPECT_EQ(in_session("IFNULL(SUM(interval_duration), 0)", session + "' AND notes = 'partial_interval_on_stop"),
                std::to_string(c.tail));
    }
    if (c.tail == 0) continue;
    const auto tail = parts.rows("SELECT timestamp, user_id, keystrokes FROM activity_intervals WHERE session_id = '" +
                                 session + "' AND notes = 'partial_interval_on_stop'");
    const std::uint64_t minutes = c.tracked / 60;
    EXPECT_EQ(tail, std::vector<std::string>{fmt::format("{}|42|{}", started + minutes * 60, minutes == 0 ? 1 : 0)})
        << "dated from the start of the interval it holds, the key in the minute it was made";
  }
}

// The interval is the work of the user signed in when it was done, whoever
// signs in after the restart; its day's row, which the page saves only now
// and then, is raised to the counters written with it, never lowered.
TEST_F(IntervalProgressTest, TheRecoveredIntervalAndItsDayBelongToTheUserWhoseWorkItWas) {
  const auto today = local_date_text(parts.clock.now(), state.zone.get());
  struct {
    std::uint64_t saved_after;  // what the page saved after the last write (0: nothing)
    std::int64_t expected;
  } cases[] = {{0, 100 + 30}, {100 + 34, 100 + 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_TRUE(upsert_daily_totals(parts.slot, parts.clock, today, "42", "7", 100, 0));
    state.current_date.set(today);
    state.today_total_seconds = 100;
    start_tracking();
    mark_totals_set(state);
    const auto session = get_current_session_id(state);
    tick(35);
    kill();
    if (c.saved_after != 0) {
      ASSERT_TRUE(upsert_daily_totals(parts.slot, parts.clock, today, "42", "7", c.saved_after, 0));
    }

    state.user_state.set(store_user(5, 3));  // another user signs in on the restart
    recover_open_interval(state);
    EXPECT_EQ(parts.rows("SELECT user_id, org_id, interval_duration FROM activity_intervals WHERE session_id = '" +
                         session + "'"),
              std::vector<std::string>{"42|7|30"});
    EXPECT_EQ(load_daily_totals(parts.slot, today, "42").value().total_seconds, c.expected);
    EXPECT_EQ(load_daily_totals(parts.slot, today, "5").value().total_seconds, 0);
    state.user_state.set(user_42());
  }
}

// Kill after kill the day's row keeps within a second of the intervals: the
// time since the page's last save is recovered to the nearest second, not
// floored. Each page saves its whole seconds 2.4 s into the run (its
// part-second still uncounted) and the progress is written on whole seconds
// after it; with a floor every kill left the row a second further behind.
TEST_F(IntervalProgressTest, KillAfterKillTheDayRowKeepsWithinASecondOfTheIntervals) {
  const auto today = local_date_text(parts.clock.now(), state.zone.get());
  ASSERT_TRUE(load_time_tracking_data(state));
  auto stored = [&] {
    return std::stoll(parts.rows("SELECT IFNULL(SUM(interval_duration), 0) FROM activity_intervals").at(0));
  };
  auto day_row = [&] { return load_daily_totals(parts.slot, today, "42").value().total_seconds; };
  for (int kills = 1; kills <= 5; ++kills) {
    SCOPED_TRACE(kills);
    const auto before = state.today_total_seconds.load();
    start_tracking();
    tick(2);
    parts.clock.advance(400ms);
    ASSERT_TRUE(save_day_totals(state, today, before + 2, 0));  // the page's count 2.4 s in
    parts.clock.advance(600ms);
    tick(32);
    kill();
    recover_open_interval(state);
    ASSERT_TRUE(load_time_tracking_data(state));  // the restart's sign-in
    EXPECT_EQ(state.today_total_seconds.load(), static_cast<std::uint64_t>(day_row()));
    EXPECT_LE(std::abs(day_row() - stored()), 1) << day_row() << " s in the row, " << stored() << " s stored";
  }
  EXPECT_EQ(stored(), 5 * 30) << "each kill lost the seconds since the last write";
}

// A stop stores the open interval as its tail: the progress goes, and the
// next start has nothing to recover.
TEST_F(IntervalProgressTest, AStopLeavesNothingToRecover) {
  start_tracking();
  const auto session = get_current_session_id(state);
  tick(25);
  EXPECT_EQ(progress_rows(), "1");
  state.is_tracking = false;
  stop_logger(logger);
  EXPECT_EQ(progress_rows(), "0");
  recover_open_interval(state);
  EXPECT_EQ(in_session("COUNT(*) || '|' || SUM(interval_duration)", session), "1|25");
}

// Writing the progress keeps the store as it is: one row, replaced.
TEST_F(IntervalProgressTest, TheProgressIsOneRowReplaced) {
  ASSERT_TRUE(start_new_session(logger, "42"));
  auto counters = std::make_shared<ActivityCounters>();
  counters->add_keystroke();
  ASSERT_TRUE(write_interval_progress(logger, counters));
  const auto pages = parts.rows("PRAGMA page_count").at(0);
  for (int k = 0; k < 500; ++k) {
    parts.clock.advance(10s);
    counters->add_keystroke();
    ASSERT_TRUE(write_interval_progress(logger, counters));
  }
  EXPECT_EQ(parts.rows("SELECT COUNT(*), MAX(keystrokes), MAX(interval_duration) FROM open_interval"),
            std::vector<std::string>{"1|501|5000"});
  EXPECT_EQ(parts.rows("PRAGMA page_count").at(0), pages);
  EXPECT_EQ(counters->peek().keystrokes, 501u) << "the counts stay for the interval's close";
}

}  // namespace
}  // namespace velkorin::testing
