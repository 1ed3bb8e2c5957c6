#include "core/activity/scores.hpp"
#include "core/logger/interval_store.hpp"
#include "core/logger/logger_stop.hpp"
#include "core/logger/session_end.hpp"
#include "core/sync/session_length.hpp"
#include "core/sync/session_summary.hpp"
#include "core/time/unix_time.hpp"
#include "support/logger_fixture.hpp"

#include <cstdio>
#include <map>
#include <sstream>

namespace velkorin::testing {
namespace {

using Kind = InputEvent::Kind;

class LoggerRunTest : public LoggerTest {
protected:
  using LoggerTest::LoggerTest;
  void feed(std::vector<InputEvent> events) {
    ASSERT_TRUE(eventually([&] { return input.running(); }));
    ASSERT_TRUE(input.emit(events));
  }
  std::uint64_t unix_now() const {
    return static_cast<std::uint64_t>(
        std::chrono::floor<std::chrono::seconds>(parts.clock.now()).time_since_epoch().count());
  }
  // What the stop does to the logger.
  std::string stop() {
    state.is_tracking = false;
    return stop_logger(logger);
  }
  bool run_ended() {
    return eventually([&] { return logger.live_runs() == 0; });
  }
  // Moves virtual time on to the next whole second, so a session begun now
  // has its minutes fall due on whole ticks.
  void align_to_second() {
    const auto into = parts.clock.steady_now().time_since_epoch() % 1s;
    if (into != into.zero()) parts.clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(1s - into));
  }
};

// Holds the store to the pages it has and fills them, as a full disk does:
// rows of a session of its own take every byte an interval could use. `lift`
// gives the room back. Every connection of the pool gets the limit (a test
// uses them one at a time, so no new one opens meanwhile).
class StoreLimit {
public:
  explicit StoreLimit(LoggerParts& parts) : parts_(parts) {}
  ~StoreLimit() { lift(); }
  void fill() {
    limit("PRAGMA max_page_count = " + parts_.rows("PRAGMA page_count").at(0), [](sqlite::Connection& c) {
      (void)c.execute("CREATE TEMP TABLE IF NOT EXISTS seed AS SELECT * FROM activity_intervals LIMIT 1");
      for (int size : {2000, 200, 20, 1}) {
        while (c.execute(fmt::format("UPDATE seed SET id = hex(randomblob(16)), session_id = 'filler', "
                                     "window_title = hex(randomblob({})); INSERT INTO activity_intervals SELECT * "
                                     "FROM seed",
                                     size)
                             .c_str())) {
        }
      }
    });
  }
  void lift() {
    limit("PRAGMA max_page_count = 1073741823",
          [](sqlite::Connection& c) { (void)c.execute("DELETE FROM activity_intervals WHERE session_id = 'filler'"); });
  }

private:
  template <class Then>
  void limit(const std::string& pragma, Then then) {
    std::vector<sqlite::PooledConnection> all;
    for (int k = 0; k < 10; ++k) all.push_back(db::connect(parts_.slot).value());
    for (auto& c : all) ASSERT_TRUE(c->execute(pragma.c_str()));
    then(*all.front());
  }
  LoggerParts& parts_;
};

TEST_F(LoggerRunTest, FirstCloseAfterSixtyTicksStoresTheMeasuredMinuteAndAnnouncesIt) {
  state.user_state.set(user_42());
  state.project_state.set(NamedItem{9, "Website"});
  state.task_state.set(NamedItem{3, "Layout"});
  start_tracking();
  parts.clock.set_now(kStart + 1s);  // the hook wait took a fraction of a second of virtual time
  const auto session = get_current_session_id(state);
  feed({{Kind::KeyDown}, {Kind::KeyDown}, {Kind::KeyDown}, {Kind::ButtonDown, 1}, {Kind::Motion}, {Kind::Motion}});
  idle.set_idle(12'500ms);
  state.last_screenshot_path.set("shots/1.webp");

  const auto sleeps = parts.clock.sleeps_begun();
  EXPECT_EQ(parts.clock.next_deadline(), Clock::SteadyTime{} + 10s)
      << "the run sleeps until the open interval's progress is due";
  tick(59);
  EXPECT_TRUE(parts.stored().empty()) << "nothing closes before a minute has passed";
  EXPECT_EQ(parts.clock.sleeps_begun(), sleeps + 5) << "the run woke only to write the progress, every 10 s";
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
  EXPECT_EQ(state.current_interval_id.current(), i.id);
  EXPECT_EQ(state.last_screenshot_path.get(), std::nullopt) << "the close takes the path";
  EXPECT_EQ(state.logger.last_log_timestamp.load(), i.timestamp);
  EXPECT_EQ(state.logger.recent_intervals.snapshot(), stored);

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

// Lengths are tracked time on the monotonic clock: the wall clock jumping
// either way only dates the intervals.
TEST_F(LoggerRunTest, IntervalLengthsIgnoreWallClockJumpsWithIdleCappedAtTheLength) {
  start_tracking();
  idle.set_idle(10min);  // no input for longer than any interval
  tick(60);
  const struct {
    std::chrono::seconds jump;
    bool idle_probe_works;
  } minutes[] = {{-10min, true}, {+2h, true}, {+0s, false}, {-1h, true}};
  for (const auto& m : minutes) {
    parts.clock.set_now(parts.clock.now() + m.jump);
    if (!m.idle_probe_works) idle.fail("no screen saver extension");
    else idle.set_idle(10min);
    tick(60);
  }

  // In the order they were closed (their timestamps went back and forth).
  const auto stored = state.logger.recent_intervals.snapshot();
  ASSERT_EQ(stored.size(), 5u);
  for (std::size_t k = 0; k < stored.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(stored[k].interval_duration, 60u);
    const bool idle_known = k != 3;
    EXPECT_EQ(stored[k].idle_duration, idle_known ? 60u : 0u);
    EXPECT_EQ(stored[k].active_duration, idle_known ? 0u : 60u);
  }
  EXPECT_EQ(stored[2].timestamp, stored[1].timestamp + 2 * 3600 + 60) << "dated by the wall clock";
}

// A correction of the wall clock, forward or back, once or twice, stretches
// neither summary of the session: the stored one ends when the session did
// and starts its real length before it (the pause inside is real time all the
// same), and so does the one an upload carries where the rows span the
// session. A second correction falls inside the tail, dated from a start
// stamped before it. Rows stamped before a clock set back date the session's
// first minute after its second: the upload's span then holds only what the
// rows show, still ending with the session. A running session's upload ends
// no later than now.
TEST_F(LoggerRunTest, AClockCorrectionNeverStretchesTheSessionSummary) {
  const struct {
    const char* name;
    std::vector<std::chrono::seconds> jumps;  // the first after a minute, the second inside the tail
    std::int64_t uploaded_seconds;
  } cases[] = {{"set forward 2 h", {+2h}, 190},
               {"set back 1 h", {-1h}, 100},
               {"set forward 2 h, then back 1 h", {+2h, -1h}, 190}};
  const sync::SummaryContext context{
      .user = state.user_state, .clock = parts.clock, .zone = nullptr, .computer_name = "box"};
  using Span = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // start, end, duration
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    align_to_second();
    const auto before = parts.clock.now();
    start_tracking();
    const auto session = get_current_session_id(state);
    tick(60);
    parts.clock.set_now(parts.clock.now() + c.jumps[0]);
    tick(30);
    set_paused(state, true);
    tick(30);
    set_paused(state, false);
    tick(30);
    tick(20);
    if (c.jumps.size() > 1) parts.clock.set_now(parts.clock.now() + c.jumps[1]);
    tick(20);
    const auto running = sync::create_session_summary(
        context, intervals_to_payload(db::get_intervals_for_session(parts.slot, session).value()),
        sync::session_length(state, session));
    EXPECT_LE(running.end_time.value(), static_cast<std::int64_t>(unix_now())) << "the running session's upload";
    EXPECT_EQ(running.start_time, *running.end_time - running.total_duration);
    EXPECT_LE(running.total_duration, 190);
    const auto end = static_cast<std::int64_t>(unix_now());
    ASSERT_EQ(stop(), session);
    const std::int64_t real = 60 + 60 + 30 + 40;

    const auto stored = parts.rows(
        "SELECT start_time || '|' || end_time || '|' || total_duration FROM "
        "session_summaries WHERE session_id = '" +
        session + "'");
    EXPECT_EQ(stored, std::vector<std::string>{fmt::format("{}|{}|{}", end - real, end, real)}) << "the stored summary";
    const auto sent = intervals_to_payload(db::get_intervals_for_session(parts.slot, session).value());
    EXPECT_GT(sync::create_session_summary(context, sent).total_duration, 3000) << "the rows alone span a jump";
    const auto uploaded = sync::create_session_summary(context, sent, sync::session_length(state, session));
    EXPECT_EQ(Span(uploaded.start_time, uploaded.end_time.value(), uploaded.total_duration),
              Span(end - c.uploaded_seconds, end, c.uploaded_seconds))
        << "the uploaded summary";
    parts.clock.set_now(before + 4h);  // the next round begins on a clock of its own
  }
}

// A pause or a break is never part of an interval, and input made in one is
// not counted: the interval a pause interrupts resumes its minute after it,
// and a stop while paused saves only the tracked part of the tail.
TEST_F(LoggerRunTest, PausedTimeAndInputMadeInItAreNeverPartOfAnInterval) {
  start_tracking();
  tick(60);
  tick(30);
  feed({{Kind::KeyDown}});
  set_paused(state, true);
  feed({{Kind::KeyDown}, {Kind::KeyDown}, {Kind::ButtonDown, 1}, {Kind::Motion}});
  tick();
  const auto sleeps = parts.clock.sleeps_begun();
  tick(299);
  EXPECT_EQ(parts.stored().size(), 1u) << "nothing closes while paused";
  EXPECT_EQ(parts.clock.sleeps_begun(), sleeps) << "the run sleeps through the pause";
  set_paused(state, false);
  tick(29);
  EXPECT_EQ(parts.stored().size(), 1u) << "the interval has had 59 s of tracked time";
  feed({{Kind::KeyDown}});
  tick();
  auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].interval_duration, 60u);
  EXPECT_EQ(std::tie(stored[1].keystrokes, stored[1].mouse_clicks, stored[1].mouse_moves), std::make_tuple(2u, 0u, 0u))
      << "one key before the pause, one after it";

  tick(20);
  set_paused(state, true);
  feed({{Kind::KeyDown}});
  tick(600);
  stop();
  stored = parts.stored();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[2].notes, "partial_interval_on_stop");
  EXPECT_EQ(stored[2].interval_duration, 20u) << "the paused ten minutes are not in the tail";
  EXPECT_EQ(stored[2].keystrokes, 0u);
  std::uint64_t total = 0;
  for (const auto& i : stored) total += i.interval_duration;
  EXPECT_EQ(total, 60u + 30 + 30 + 20) << "the intervals add up to the unpaused time";
}

// The stop ends its logger run and waits for it before it saves the tail and
// ends the session, wherever in its loop the run is caught, even as a close
// falls due: one tail at most, and the summary agrees with the intervals.
TEST_F(LoggerRunTest, AStopEndsTheRunFirstThenSavesTheTailAndEndsTheSession) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    align_to_second();
    start_tracking();
    const auto session = get_current_session_id(state);
    tick(59);
    feed({{Kind::Motion}});
    ::testing::internal::CaptureStdout();
    parts.clock.advance(1s);  // the minute is up: the run may be closing it right now
    EXPECT_EQ(stop(), session);
    const auto out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logger.live_runs(), 0u) << "the run ended before the stop went on";
    EXPECT_LT(out.find("🏁 Activity thread for tracking session"), out.find("✅ Ended session: " + session)) << out;
    EXPECT_EQ(get_current_session_id(state), "");
    EXPECT_EQ(
        parts.rows("SELECT SUM(interval_duration), SUM(mouse_moves), COUNT(notes) FROM activity_intervals "
                   "WHERE session_id = '" +
                   session + "'"),
        std::vector<std::string>{
            "60|1|" + std::string(out.find("force_flush: partial interval saved") != std::string::npos ? "1" : "0")})
        << "the minute once, as a close or as the tail";
    EXPECT_EQ(parts.rows("SELECT s.intervals_count = COUNT(i.id), s.active_time = SUM(i.active_duration) "
                         "FROM session_summaries s JOIN activity_intervals i USING (session_id) WHERE session_id = '" +
                         session + "'"),
              std::vector<std::string>{"1|1"});
    EXPECT_FALSE(state.logger.current_flush_ctx.get().has_value());
    EXPECT_TRUE(eventually([&] { return !logger.activity.hooks.hooks_active.load(); }));
  }
}

// After a day in one session the run ends it as a stop would and carries on
// in a new one: tracking goes on and the page hears nothing but intervals.
TEST_F(LoggerRunTest, ADayInOneSessionEndsItAndCarriesOnInANewOne) {
  start_tracking();
  const auto first = get_current_session_id(state);
  const auto stored_count = [&] { return std::stoul(parts.rows("SELECT COUNT(*) FROM activity_intervals").at(0)); };
  parts.clock.set_auto_advance(true);
  // Wakes the parked run at its first close; from here every sleep returns at once.
  const auto due = parts.clock.next_deadline();
  ASSERT_TRUE(due);
  parts.clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(*due - parts.clock.steady_now()));
  ASSERT_TRUE(eventually([&] { return stored_count() > 1440; }, 120s));
  parts.clock.set_auto_advance(false);
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));

  EXPECT_TRUE(state.is_tracking.load());
  EXPECT_EQ(logger.live_runs(), 1u);
  const auto second = get_current_session_id(state);
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_EQ(parts.rows("SELECT intervals_count, total_duration, end_time IS NOT NULL FROM session_summaries WHERE "
                       "session_id = '" +
                       first + "'"),
            std::vector<std::string>{"1440|86400|1"});
  EXPECT_EQ(parts.count_events("tracking-error"), 0u);
  EXPECT_EQ(parts.count_events("activity-logged"), stored_count());

  EXPECT_EQ(stop(), second);
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries WHERE end_time IS NULL"), std::vector<std::string>{"0"});
}

// In Tokyo (UTC+9, the process's zone may be any other): midnight of 2 to 3 March.
class MidnightTest : public LoggerRunTest {
protected:
  MidnightTest() : LoggerRunTest(date::locate_zone("Asia/Tokyo")) {}
  void SetUp() override {
    LoggerRunTest::SetUp();
    state.user_state.set(user_42());
    state.project_state.set(NamedItem{9, "Website"});
  }
  // Tracking from 90 s before midnight, the wall clock on whole seconds at every tick.
  void start_before_midnight() {
    start_tracking();
    parts.clock.set_now(kMidnight - 90s);
  }
  struct Closed {
    std::uint64_t length;
    std::string local_time;
    bool operator==(const Closed&) const = default;
    friend void PrintTo(const Closed& c, std::ostream* out) { *out << c.length << " s to " << c.local_time; }
  };
  std::vector<Closed> closed() {
    std::vector<Closed> all;
    for (const auto& i : parts.stored()) all.push_back({i.interval_duration, i.local_timestamp});
    return all;
  }
  std::map<std::string, std::uint64_t> seconds_by_day() {
    std::map<std::string, std::uint64_t> days;
    for (const auto& [day, projects] : state.time_tracking_data.get().daily_project_task_times)
      days[day] = projects.at(9).at(0);
    return days;
  }
  static constexpr Clock::SystemTime kMidnight{std::chrono::seconds{1'772'463'600}};  // 2026-03-02 15:00 UTC
};

// An interval that reaches local midnight is closed there and the next one
// begins, so each day holds its own seconds.
TEST_F(MidnightTest, AnIntervalReachingMidnightClosesThereAndTheNextBegins) {
  start_before_midnight();
  tick(90);
  EXPECT_EQ(closed(), (std::vector<Closed>{{60, "2026-03-02T23:59:30+09:00"}, {30, "2026-03-03T00:00:00+09:00"}}));
  tick(60);
  EXPECT_EQ(closed().back(), (Closed{60, "2026-03-03T00:01:00+09:00"})) << "the next minute runs from midnight";
  EXPECT_EQ(seconds_by_day(), (std::map<std::string, std::uint64_t>{{"2026-03-02", 90}, {"2026-03-03", 60}}));
}

// Paused over midnight: the tracked part before the pause is closed at
// midnight as the day's, and the time after the pause is the new day's.
TEST_F(MidnightTest, TimeTrackedBeforeAPauseOverMidnightStaysWithItsDay) {
  start_before_midnight();
  tick(70);
  set_paused(state, true);
  tick(60);
  EXPECT_EQ(closed(), (std::vector<Closed>{{60, "2026-03-02T23:59:30+09:00"}, {10, "2026-03-03T00:00:00+09:00"}}));
  set_paused(state, false);
  tick(60);
  EXPECT_EQ(closed().back(), (Closed{60, "2026-03-03T00:01:40+09:00"}));
  EXPECT_EQ(seconds_by_day(), (std::map<std::string, std::uint64_t>{{"2026-03-02", 70}, {"2026-03-03", 60}}));
}

// Hooks lost under a running run are installed again at once, with no duty
// due; installs that keep failing are retried 1, 2, 4, ... s apart, at most a
// minute apart, and the input counts again once one succeeds.
TEST_F(LoggerRunTest, HooksLostUnderARunComeBackAtOnceAndFailingInstallsAreRetriedLessOften) {
  start_tracking();
  auto& hooks = logger.activity.hooks;
  ASSERT_EQ(input.install_count(), 1);
  hooks.stop_input_hooks();
  ASSERT_TRUE(eventually([&] { return input.install_count() == 2 && hooks.hooks_active.load(); }))
      << "installed again without virtual time moving";
  tick();

  // Each second is marked in the output after the run has parked, so the
  // run's retries show which second they fell in.
  input.fail_install("no input extension");
  const auto before = input.install_attempts();
  ::testing::internal::CaptureStdout();
  hooks.stop_input_hooks();
  ASSERT_TRUE(eventually([&] { return input.install_attempts() > before && run_parked(parts, logger); }));
  std::printf("@0\n");
  for (int second = 1; second <= 242; ++second) {
    tick();
    std::printf("@%d\n", second);
  }
  std::fflush(stdout);
  std::istringstream out(::testing::internal::GetCapturedStdout());
  std::vector<int> retried;
  int second = 0;
  for (std::string line; std::getline(out, line);) {
    if (line.starts_with("@")) second = std::stoi(line.substr(1)) + 1;
    else if (line.find("installing them again") != std::string::npos) retried.push_back(second);
  }
  EXPECT_EQ(retried, (std::vector<int>{0, 1, 3, 7, 15, 31, 63, 123, 183})) << "seconds after the loss";

  input.fail_install(std::nullopt);
  tick();
  ASSERT_TRUE(eventually([&] { return hooks.hooks_active.load(); })) << "installed at the retry 243 s after the loss";
  const auto closed = parts.stored().size();
  feed({{Kind::KeyDown}});
  for (int k = 0; k < 60 && parts.stored().size() == closed; ++k) tick();
  ASSERT_GT(parts.stored().size(), closed);
  EXPECT_EQ(parts.stored().back().keystrokes, 1u);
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
  EXPECT_FALSE(state.logger.current_flush_ctx.get().has_value());
}

// A close that cannot date its interval (a wall clock before 1970) keeps the
// interval open and is tried again each second, not over and over at once; the
// first close that can date it covers the whole span.
TEST_F(LoggerRunTest, ACloseThatCannotDateItsIntervalIsTriedAgainEachSecond) {
  start_tracking();
  const auto wall = parts.clock.now();
  parts.clock.set_now(Clock::SystemTime{} - 1h);
  ::testing::internal::CaptureStderr();
  tick(60);
  const auto sleeps = parts.clock.sleeps_begun();
  tick(5);
  EXPECT_EQ(parts.clock.sleeps_begun() - sleeps, 5u) << "one try a second";
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(kClockBeforeEpoch), std::string::npos);
  EXPECT_TRUE(parts.stored().empty());

  parts.clock.set_now(wall + 65s);
  tick();
  const auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].interval_duration, 66u);
}

// A store without room keeps every closed interval in memory, tells the pages
// once, and writes them all in order at the first close that succeeds again,
// when the pages hear that it has room.
TEST_F(LoggerRunTest, AFullStoreKeepsClosedIntervalsAndWritesThemInOrderOnceThereIsRoom) {
  start_tracking();
  const auto session = get_current_session_id(state);
  const auto stored = [&] { return db::get_intervals_for_session(parts.slot, session).value(); };
  const auto news = [&] {
    std::vector<std::string> payloads;
    for (const auto& e : parts.app.events())
      if (e.name == "storage-status") payloads.push_back(e.payload_json);
    return payloads;
  };
  const std::string full = nlohmann::json{{"full", true}, {"message", kStorageFullText}}.dump();
  const std::string room = R"({"full":false,"message":null})";
  tick(60);
  StoreLimit limit(parts);
  limit.fill();
  ::testing::internal::CaptureStderr();
  tick(180);
  const auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("❌ Failed to log activity: SQLite error: database or disk is full (3 intervals kept in memory"),
            std::string::npos)
      << err;
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(state.logger.unstored_intervals.size(), 3u);
  EXPECT_EQ(news(), std::vector<std::string>{full}) << "once, not every minute";
  EXPECT_EQ(parts.count_events("tracking-error"), 0u);
  EXPECT_EQ(parts.count_events("activity-logged"), 1u);

  limit.lift();
  tick(60);
  const auto written = stored();
  ASSERT_EQ(written.size(), 5u);
  for (std::size_t k = 1; k < written.size(); ++k) {
    EXPECT_EQ(written[k].interval_duration, 60u) << k;
    EXPECT_EQ(written[k].timestamp, written[k - 1].timestamp + 60) << k;
  }
  EXPECT_EQ(parts.rows("SELECT GROUP_CONCAT(timestamp - " + std::to_string(written[0].timestamp) +
                       ") FROM (SELECT timestamp FROM activity_intervals ORDER BY rowid)"),
            std::vector<std::string>{"0,60,120,180,240"})
      << "stored in the order they were closed";
  EXPECT_EQ(state.logger.unstored_intervals.size(), 0u);
  EXPECT_EQ(news(), (std::vector<std::string>{full, room}));

  // Full again at the stop: the tail waits in memory and reaches the store
  // at the next close that succeeds.
  limit.fill();
  tick(30);
  EXPECT_EQ(stop(), session);
  EXPECT_EQ(state.logger.unstored_intervals.size(), 1u);
  limit.lift();
  start_tracking();
  tick(60);
  EXPECT_EQ(state.logger.unstored_intervals.size(), 0u);
  EXPECT_EQ(stored().size(), 6u);
  EXPECT_EQ(stored().back().notes, "partial_interval_on_stop");
  EXPECT_EQ(stored().back().interval_duration, 30u);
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

    stop();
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

    stop();
    ASSERT_TRUE(run_ended());
    ASSERT_TRUE(eventually([&] { return !logger.activity.hooks.hooks_active.load(); }));
  }
}

}  // namespace
}  // namespace velkorin::testing
