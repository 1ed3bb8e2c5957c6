#include "tracking/tracking_fixture.hpp"

#include "core/store/break_store.hpp"
#include "core/tracking/break_recovery.hpp"
#include "support/sample_records.hpp"

namespace velkorin::testing {
namespace {

using nlohmann::json;

constexpr std::int64_t kNow = 1'772'442'000;  // kStart in Unix seconds

class BreakRecoveryTest : public TrackingTest {
protected:
  // An open break row of `user` that started `ago` seconds before now.
  void open_break(std::string id, std::string user, std::int64_t ago, std::int64_t intended) {
    ActiveBreak row;
    row.id = id;
    row.session_id = "s-" + id;
    row.break_type = "Type-" + id;
    row.project_id = 9;
    row.project_name = "Website";
    row.start_time = kNow - ago;
    row.intended_duration_seconds = intended;
    ASSERT_TRUE(insert_break(parts.slot, row, user, "7"));
  }
  std::vector<std::string> break_ends() {
    return parts.rows("SELECT id, end_time, duration_seconds, was_auto_ended FROM breaks ORDER BY id");
  }
};

TEST_F(BreakRecoveryTest, NothingToSettle) {
  open_break("theirs", "43", 100, 600);
  open_break("nobody", "", 100, 600);
  EXPECT_EQ(value("check_break_on_startup"), (json{{"status", "none"}})) << "signed out: nothing is read";
  state.user_state.set(user_42());
  EXPECT_EQ(value("check_break_on_startup"), (json{{"status", "none"}})) << "other users' rows are never settled";
  EXPECT_EQ(break_ends(), (std::vector<std::string>{"nobody|NULL|NULL|0", "theirs|NULL|NULL|0"}));
  EXPECT_FALSE(state.is_paused.load());
}

// A break whose time ran out exactly is closed at its intended end.
TEST_F(BreakRecoveryTest, ExpiredAtExactlyItsLengthIsClosedAtItsIntendedEnd) {
  state.user_state.set(user_42());
  open_break("b", "42", 600, 600);
  EXPECT_EQ(value("check_break_on_startup"),
            (json{{"status", "expired"}, {"break_type", "Type-b"}, {"duration_seconds", 600}}));
  EXPECT_EQ(break_ends(), std::vector<std::string>{fmt::format("b|{}|600|1", kNow)});
  EXPECT_FALSE(state.breaks.break_active.load());
  EXPECT_FALSE(state.is_paused.load());
}

// With time left the break is restored and tracking paused; it then ends
// like any other break, measured from its stored start.
TEST_F(BreakRecoveryTest, ActiveWithOneSecondLeftIsRestoredAndEndsNormally) {
  state.user_state.set(user_42());
  state.recording_active = true;
  open_break("b", "42", 599, 600);
  const json expected{{"status", "active"},
                      {"break_id", "b"},
                      {"break_type", "Type-b"},
                      {"start_time", kNow - 599},
                      {"intended_duration_seconds", 600},
                      {"elapsed_seconds", 599},
                      {"remaining_seconds", 1},
                      {"project_id", 9},
                      {"project_name", "Website"},
                      {"task_id", nullptr},
                      {"task_name", nullptr}};
  EXPECT_EQ(value("check_break_on_startup"), expected);
  EXPECT_TRUE(state.is_paused.load());
  EXPECT_TRUE(state.recording_paused.load());
  EXPECT_EQ(capture.chunk_stops.load(), 1);
  EXPECT_EQ(value("get_break_status")["remaining_seconds"], 1);
  EXPECT_EQ(value("check_break_on_startup"), expected) << "a second call restores the same row again";

  // From here on the boot-time clock measures it: the wall clock moving only dates its end.
  parts.clock.set_now(parts.clock.now() + 2h);
  parts.clock.advance(5s);
  EXPECT_EQ(value("end_break_tracking")["duration"], 604);
  EXPECT_EQ(break_ends(), std::vector<std::string>{fmt::format("b|{}|604|0", kNow + 7200 + 5)});
  EXPECT_FALSE(state.is_paused.load());
}

// The newest open row is settled; an older one waits for a later call. A
// start in the future (the clock was set back) counts as just begun.
TEST_F(BreakRecoveryTest, TheNewestOpenRowIsSettledFirst) {
  state.user_state.set(user_42());
  open_break("older", "42", 1000, 5000);
  open_break("newer", "42", 100, 50);
  EXPECT_EQ(value("check_break_on_startup")["status"], "expired");
  EXPECT_EQ(break_ends(), (std::vector<std::string>{fmt::format("newer|{}|50|1", kNow - 50), "older|NULL|NULL|0"}));
  EXPECT_EQ(value("check_break_on_startup")["remaining_seconds"], 4000);
  ASSERT_EQ(value("end_break_tracking")["status"], "break_ended");

  open_break("future", "42", -100, 300);
  auto restored = value("check_break_on_startup");
  EXPECT_EQ(restored["break_id"], "future");
  EXPECT_EQ(restored["elapsed_seconds"], 0);
  EXPECT_EQ(restored["remaining_seconds"], 300);
}

// The page asks again after a reload while a break of this run is open: it is
// answered as it stands, never closed as "expired while the app was closed"
// nor paused again; and its end, after the row was delivered while open, goes
// to the service again with its final length.
TEST_F(BreakRecoveryTest, ABreakOpenInThisRunIsLeftAloneAndItsEndIsDeliveredAgain) {
  state.user_state.set(user_42());
  const auto started =
      value("start_break_tracking",
            {{"breakType", "Coffee"}, {"intendedDurationSeconds", 5}, {"projectId", 9}, {"projectName", "Website"}});
  ASSERT_EQ(started["status"], "break_started");
  parts.rows("UPDATE breaks SET synced_to_server = 1");  // a sync delivered it while open
  parts.clock.advance(5s);                               // its intended time is up; it still runs

  const json expected{{"status", "active"},
                      {"break_id", started["break_id"]},
                      {"break_type", "Coffee"},
                      {"start_time", kNow},
                      {"intended_duration_seconds", 5},
                      {"elapsed_seconds", 5},
                      {"remaining_seconds", 0},
                      {"project_id", 9},
                      {"project_name", "Website"},
                      {"task_id", nullptr},
                      {"task_name", nullptr}};
  EXPECT_EQ(value("check_break_on_startup"), expected);
  EXPECT_EQ(break_ends(), std::vector<std::string>{started["break_id"].get<std::string>() + "|NULL|NULL|0"});
  EXPECT_TRUE(state.breaks.break_active.load());

  parts.clock.advance(20s);
  EXPECT_EQ(value("end_break_tracking")["duration"], 25);
  EXPECT_EQ(parts.rows("SELECT duration_seconds, was_auto_ended, synced_to_server FROM breaks"),
            std::vector<std::string>{"25|0|0"})
      << "the final length is sent again";
}

// A break restored after the program was killed belongs to a tracking session
// whose summary was never written (it still reads as empty although it holds
// an interval): ending the break changes the break's own row only.
TEST_F(BreakRecoveryTest, EndingARestoredBreakLeavesAKilledSessionsSummaryAlone) {
  state.user_state.set(user_42());
  const auto killed = start_new_session(logger, "42").value();
  ActivityInterval interval = sample_interval();
  interval.session_id = killed;
  ASSERT_TRUE(db::insert_activity_interval(parts.slot, state.user_state, interval));
  ActiveBreak row;
  row.id = "b";
  row.session_id = killed;
  row.break_type = "Lunch";
  row.start_time = kNow - 10;
  row.intended_duration_seconds = 600;
  ASSERT_TRUE(insert_break(parts.slot, row, "42", "7"));
  state.logger.current_session_id.set("");  // the program started again
  const std::string summary =
      "SELECT end_time, total_duration, total_break_time, break_sessions, intervals_count "
      "FROM session_summaries WHERE session_id = '" +
      killed + "'";
  const auto before = parts.rows(summary);

  ASSERT_EQ(value("check_break_on_startup")["status"], "active");
  parts.clock.advance(9s);
  EXPECT_EQ(value("end_break_tracking")["duration"], 19);
  EXPECT_EQ(parts.rows(summary), before);
  EXPECT_EQ(break_ends(), std::vector<std::string>{fmt::format("b|{}|19|0", kNow + 9)});
}

}  // namespace
}  // namespace velkorin::testing
