#include "core/activity/scores.hpp"
#include "core/logger/session_end.hpp"
#include "core/logger/tail_flush.hpp"
#include "logger_fixture.hpp"

namespace velkorin::testing {
namespace {

using Kind = InputEvent::Kind;

class LoggerRunTest : public LoggerTest {
protected:
  void feed(std::vector<InputEvent> events) {
    ASSERT_TRUE(eventually([&] { return input.running(); }));
    ASSERT_TRUE(input.emit(events));
  }
  std::uint64_t unix_now() const {
    return static_cast<std::uint64_t>(
        std::chrono::floor<std::chrono::seconds>(parts.clock.now()).time_since_epoch().count());
  }
  void stop_tracking() { state.IS_TRACKING = false; }
  bool run_ended() {
    return eventually([&] { return logger.live_runs() == 0; });
  }
};

TEST_F(LoggerRunTest, FirstCloseAfterSixtyTicksStoresTheMeasuredMinuteAndAnnouncesIt) {
  state.USER_STATE.set(user_42());
  state.project_state.set(NamedItem{9, "Website"});
  state.task_state.set(NamedItem{3, "Layout"});
  start_tracking();
  parts.clock.set_now(kStart + 1s);  // the hook wait took a fraction of a second of virtual time
  const auto session = get_current_session_id(state);
  feed({{Kind::KeyDown}, {Kind::KeyDown}, {Kind::KeyDown}, {Kind::ButtonDown, 1}, {Kind::Motion}, {Kind::Motion}});
  idle.set_idle(12'500ms);
  state.LAST_SCREENSHOT_PATH.set("shots/1.webp");

  tick(59);
  EXPECT_TRUE(parts.stored().empty()) << "nothing closes before a minute has passed";
  tick();
  auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 1u);
  const auto& i = stored[0];
  EXPECT_EQ(i.session_id, session);
  EXPECT_EQ(i.user_id, "42");
  EXPECT_EQ(i.timestamp, unix_now());
  EXPECT_EQ(i.local_timestamp, "2026-03-02T09:01:01+00:00");
  EXPECT_EQ(i.utc_timestamp, "2026-03-02T09:01:01+00:00");
  EXPECT_EQ(i.timezone, "+00:00");
  EXPECT_EQ(i.application_name, "code");
  EXPECT_EQ(i.window_title, "main.cpp - project");
  EXPECT_EQ(i.activity_type, "productive");
  EXPECT_EQ(i.category, "development");
  EXPECT_EQ(i.interval_duration, 60u);
  EXPECT_EQ(i.idle_duration, 12u);
  EXPECT_EQ(i.active_duration, 48u);
  EXPECT_EQ(std::tie(i.keystrokes, i.mouse_clicks, i.mouse_moves, i.window_switches), std::make_tuple(3u, 1u, 2u, 0u));
  EXPECT_EQ(i.focus_score, calculate_focus_score("productive", 3, 1, 0));
  EXPECT_EQ(i.project_id, 9u);
  EXPECT_EQ(i.project_name, "Website");
  EXPECT_EQ(i.task_id, 3u);
  EXPECT_EQ(i.task_name, "Layout");
  EXPECT_EQ(i.screenshot_path, "shots/1.webp");
  EXPECT_EQ(i.notes, std::nullopt);
  EXPECT_EQ(i.device_id, parts.device.get_device_id());
  EXPECT_EQ(state.CURRENT_INTERVAL_ID.current(), i.id);
  EXPECT_EQ(state.LAST_SCREENSHOT_PATH.get(), std::nullopt) << "the close takes the path";
  EXPECT_EQ(state.logger.LAST_LOG_TIMESTAMP.load(), i.timestamp);
  EXPECT_EQ(state.logger.RECENT_INTERVALS.snapshot(), stored);

  EXPECT_EQ(parts.event_names(),
            (std::vector<std::string>{"tracking-initializing", "tracking-hooks-ready", "activity-logged"}));
  const auto events = parts.app.events();
  EXPECT_EQ(events[0].payload_json, "\"hooks\"");
  EXPECT_EQ(events[1].payload_json, "true");
  EXPECT_EQ(events[2].payload_json, serialize_activity_interval(i));

  // The next minute counts only what came after the close, and takes no path.
  tick(60);
  stored = parts.stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].keystrokes, 0u);
  EXPECT_EQ(stored[1].screenshot_path, std::nullopt);
}

TEST_F(LoggerRunTest, IntervalLengthFollowsTheWallClockWithIdleCappedAtTheLength) {
  start_tracking();
  idle.set_idle(10min);  // no input for longer than any interval
  tick(60);
  // The wall clock goes back ten minutes; then forward two.
  parts.clock.set_now(parts.clock.now() - 10min);
  tick(60);
  parts.clock.set_now(parts.clock.now() + 2min);
  tick(60);
  idle.fail("no screen saver extension");
  tick(60);

  // In the order they were closed (their timestamps went back and forth).
  const auto stored = state.logger.RECENT_INTERVALS.snapshot();
  ASSERT_EQ(stored.size(), 4u);
  const struct {
    std::uint64_t length, idle, active;
  } expected[] = {{60, 60, 0}, {1, 1, 0}, {180, 180, 0}, {60, 0, 60}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(stored[k].interval_duration, expected[k].length) << k;
    EXPECT_EQ(stored[k].idle_duration, expected[k].idle) << k;
    EXPECT_EQ(stored[k].active_duration, expected[k].active) << k;
  }
}

TEST_F(LoggerRunTest, PausedTicksCloseNothingAndTheFirstUnpausedTickClosesTheWholeSpan) {
  start_tracking();
  tick(60);
  tick(30);
  state.IS_PAUSED = true;
  feed({{Kind::KeyDown}});  // input while paused lands in the next interval
  tick(300);
  EXPECT_EQ(parts.stored().size(), 1u);
  state.IS_PAUSED = false;
  tick();
  const auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].interval_duration, 331u);
  EXPECT_EQ(stored[1].keystrokes, 1u);
}

TEST_F(LoggerRunTest, AStopSavesTheTailAndTheRunThenEndsItsSessionAndRemovesItsHooks) {
  start_tracking();
  const auto session = get_current_session_id(state);
  tick(60);
  tick(25);
  feed({{Kind::Motion}});
  ::testing::internal::CaptureStdout();
  stop_tracking();  // then the stop saves the tail before the run notices
  force_flush(logger);
  tick();
  ASSERT_TRUE(run_ended());
  const auto out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("✅ Ended session: " + session), std::string::npos) << out;
  EXPECT_NE(out.find("🏁 Activity thread for tracking session 0 ended"), std::string::npos) << out;
  EXPECT_EQ(get_current_session_id(state), "");
  EXPECT_EQ(parts.rows("SELECT interval_duration, mouse_moves, notes FROM activity_intervals ORDER BY timestamp"),
            (std::vector<std::string>{"60|0|NULL", "25|1|partial_interval_on_stop"}));
  EXPECT_EQ(parts.rows("SELECT intervals_count, end_time IS NOT NULL FROM session_summaries"),
            std::vector<std::string>{"2|1"});
  EXPECT_FALSE(state.logger.CURRENT_FLUSH_CTX.get().has_value());
  EXPECT_TRUE(eventually([&] { return !logger.activity.hooks.HOOKS_ACTIVE.load(); }));
}

TEST_F(LoggerRunTest, ADayOfTicksEndsTheRunAndItsSessionWhileTrackingStaysOn) {
  start_tracking();
  parts.clock.set_auto_advance(true);
  parts.clock.advance(1s);  // wakes the parked run; from here every sleep returns at once
  ASSERT_TRUE(eventually([&] { return logger.live_runs() == 0; }, 120s));
  EXPECT_TRUE(state.IS_TRACKING.load());
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM activity_intervals"), std::vector<std::string>{"1440"});
  EXPECT_EQ(get_current_session_id(state), "");
  EXPECT_EQ(parts.rows("SELECT intervals_count, end_time IS NOT NULL FROM session_summaries"),
            std::vector<std::string>{"1440|1"});
}

TEST_F(LoggerRunTest, HooksThatNeverComeUpEndTheRunWithAnErrorEventAndLeaveTheSession) {
  input.fail_install("no input extension");
  begin_tracking(parts, logger);
  const auto session = get_current_session_id(state);
  parts.clock.set_auto_advance(true);  // the 2 s wait passes at once
  ::testing::internal::CaptureStderr();
  logger.start_activity_thread(parts.app, 0);
  ASSERT_TRUE(run_ended());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("❌ Hooks installation timed out\n"), std::string::npos);
  EXPECT_EQ(parts.event_names(), (std::vector<std::string>{"tracking-initializing", "tracking-error"}));
  EXPECT_EQ(parts.app.events()[1].payload_json, "\"hook_timeout\"");
  EXPECT_EQ(get_current_session_id(state), session);
  EXPECT_FALSE(state.logger.CURRENT_FLUSH_CTX.get().has_value());
}

TEST_F(LoggerRunTest, AFailedStoreKeepsNothingAndAnnouncesNothing) {
  start_tracking();
  ASSERT_TRUE(
      db::connect(parts.slot)
          .value()
          ->execute(
              "CREATE TRIGGER refuse BEFORE INSERT ON activity_intervals BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  ::testing::internal::CaptureStderr();
  tick(60);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("❌ Failed to log activity: SQLite error: disk full"),
            std::string::npos);
  EXPECT_TRUE(state.logger.RECENT_INTERVALS.snapshot().empty());
  EXPECT_EQ(parts.event_names(), (std::vector<std::string>{"tracking-initializing", "tracking-hooks-ready"}));
  EXPECT_NE(state.logger.LAST_LOG_TIMESTAMP.load(), 0u) << "the span is gone with the record";
}

// A stop followed by a new start within one second, in the three orders in
// which the old run can notice: it ends up as one run, one current session,
// and the input counts reach the new run.
TEST_F(LoggerRunTest, StopThenStartWithinASecondLeavesOneRunAndOneSession) {
  enum class OldRunWakes { AfterNewRunStarted, BeforeNewStart, BetweenStartAndNewRun };
  for (auto when : {OldRunWakes::AfterNewRunStarted, OldRunWakes::BeforeNewStart, OldRunWakes::BetweenStartAndNewRun}) {
    SCOPED_TRACE(static_cast<int>(when));
    start_tracking();
    const auto first = get_current_session_id(state);
    tick(10);

    stop_tracking();  // what the stop command does to the logger
    end_logger_session(logger);
    if (when == OldRunWakes::BeforeNewStart) tick();
    const auto number = begin_tracking(parts, logger);
    const auto second = get_current_session_id(state);
    ASSERT_NE(second, first);
    if (when == OldRunWakes::BetweenStartAndNewRun) tick();
    const auto ready_before = parts.count_events("tracking-hooks-ready");
    logger.start_activity_thread(parts.app, number);
    ASSERT_TRUE(wait_until_monitoring(parts, logger, ready_before));
    EXPECT_EQ(logger.live_runs(), 1u);

    tick(2);  // hooks the old run stopped are installed again for the new one
    feed({{Kind::KeyDown}, {Kind::KeyDown}});
    tick(60);
    EXPECT_EQ(logger.live_runs(), 1u);
    EXPECT_EQ(get_current_session_id(state), second);
    const auto stored = parts.stored();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().session_id, second);
    EXPECT_EQ(stored.back().keystrokes, 2u);
    EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries WHERE end_time IS NULL"),
              std::vector<std::string>{"1"})
        << "only the new session is open";

    stop_tracking();
    tick();
    ASSERT_TRUE(run_ended());
    ASSERT_TRUE(eventually([&] { return !logger.activity.hooks.HOOKS_ACTIVE.load(); }));
  }
}

}  // namespace
}  // namespace velkorin::testing
