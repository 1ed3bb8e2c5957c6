// A page that reloads starts its clock from the day's counters, which hold the
// totals the page before it saved last. The tracking status tells it the time
// they do not hold yet: tracked in the run under way, and on the open break,
// since they were last set.
#include "tracking/tracking_fixture.hpp"

namespace velkorin::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using Unsaved = std::pair<std::int64_t, std::int64_t>;

class TotalsMarkTest : public TrackingTest {
protected:
  // {work, break} milliseconds the counters lack.
  Unsaved unsaved() {
    const auto status = value("get_tracking_status");
    return {status["unsaved_work_ms"].get<std::int64_t>(), status["unsaved_break_ms"].get<std::int64_t>()};
  }
  void save(int seconds, int break_seconds = 0) {
    ASSERT_EQ(value("save_current_session_time", {{"seconds", seconds}, {"breakSeconds", break_seconds}}), nullptr);
  }
};

TEST_F(TotalsMarkTest, TheStatusTellsWhatTheCountersLackSinceTheyWereLastSet) {
  state.user_state.set(user_42());
  EXPECT_EQ(unsaved(), (Unsaved{0, 0})) << "nothing runs";
  save(50);
  parts.clock.advance(30s);
  const auto before_start = parts.clock.steady_now();
  start();
  // Only the run counts, not the time stopped before it since the save: no more than the virtual
  // time the wait for the run let pass (more on a busy machine).
  EXPECT_LE(unsaved().first,
            std::chrono::duration_cast<std::chrono::milliseconds>(parts.clock.steady_now() - before_start).count());
  save(60);
  EXPECT_EQ(unsaved().first, 0);
  tick(7);
  parts.clock.advance(500ms);
  EXPECT_EQ(unsaved(), (Unsaved{7500, 0}));
  // A reloaded page signs in again: the counters read back what it saved last, and keep their mark.
  const json user{{"id", "42"},
                  {"userId", 42},
                  {"fullName", "Ann"},
                  {"email", "ann@example.org"},
                  {"accessLevel", "user"},
                  {"organisation", "Org"},
                  {"organisationId", 7}};
  ASSERT_EQ(value("set_login_status", {{"value", true}, {"user", user}}), nullptr);
  EXPECT_EQ(value("get_today_total_time"), 60);
  EXPECT_EQ(unsaved().first, 7500);

  // A pause is no tracked time.
  ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
  tick(20);
  EXPECT_EQ(unsaved().first, 7500);
  ASSERT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  tick(3);
  EXPECT_EQ(unsaved().first, 10500);

  // Nor is a break, whose own time the counters lack from its start: here it began after the last save.
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Coffee"}, {"intendedDurationSeconds", 600}})["status"],
            "break_started");
  tick(15);
  auto [work, on_break] = unsaved();
  EXPECT_EQ(work, 10500);
  EXPECT_EQ(on_break, 15000);
  // The break's time is the boot clock's: a wall-clock correction leaves it, a suspend counts.
  parts.clock.set_now(parts.clock.now() + 2h);
  EXPECT_EQ(unsaved().second, 15000);
  parts.clock.suspend(60s);
  EXPECT_EQ(unsaved().second, 75000);
  // Saved during the break, the counters lack only the break's time since.
  save(86, 75);
  tick(5);
  EXPECT_EQ(unsaved(), (Unsaved{0, 5000}));

  ASSERT_EQ(value("end_break_tracking")["status"], "break_ended");
  tick(4);
  EXPECT_EQ(unsaved(), (Unsaved{4000, 0}));
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  EXPECT_EQ(unsaved(), (Unsaved{0, 0})) << "a stopped run has nothing to add";
}

}  // namespace
}  // namespace velkorin::testing
