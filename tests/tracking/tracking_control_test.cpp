#include "tracking/tracking_fixture.hpp"

#include "core/base/log.hpp"
#include "core/json/date_time.hpp"
#include "core/logger/sessions.hpp"
#include "core/store/device.hpp"
#include "core/time/unix_time.hpp"

#include <fstream>

namespace velkorin::testing {
namespace {

using nlohmann::json;

json save_settings_args(std::uint64_t screenshot_frequency, bool video) {
  return {{"screenshotFrequency", screenshot_frequency},
          {"blurScreenshot", true},
          {"callTimeout", false},
          {"timeout", 10},
          {"shiftLength", 480},
          {"videoRecordingEnabled", video},
          {"organizationVideoRecordingEnabled", false},
          {"videoRecordingChunkSize", "FIVE_MIN"},
          {"videoRecordingChunkMinutes", 5}};
}

struct PhaseCase {
  const char* name;
  std::optional<std::pair<std::uint64_t, bool>> settings;  // none: nothing saved
  std::vector<std::string> phases;
  std::vector<std::string> workers;
};

class TrackingPhases : public TrackingTest, public ::testing::WithParamInterface<PhaseCase> {};

// The start answers at once, then the background start reports each worker it
// brings up, in order, each after its delay, with the settings the start used.
TEST_P(TrackingPhases, FollowTheSettings) {
  const auto& c = GetParam();
  if (c.settings) {
    ASSERT_EQ(value("save_settings", save_settings_args(c.settings->first, c.settings->second)),
              "Settings saved successfully");
  }
  const auto t0 = parts.clock.steady_now();
  start(c.workers.size());

  std::vector<std::string> phases;
  for (const auto& p : events_named("tracking-phase")) phases.push_back(json::parse(p));
  EXPECT_EQ(phases, c.phases);
  EXPECT_EQ(events_named("tracking-status"), (std::vector<std::string>{R"({"session_id":0,"status":"initializing"})",
                                                                       R"({"session_id":0,"status":"active"})"}));
  EXPECT_EQ(state.tracking_session_counter.load(), 1u);
  EXPECT_EQ(logger.live_runs(), 1u);

  const auto started = capture.started();
  std::vector<std::string> workers;
  for (const auto& s : started) {
    workers.push_back(s.worker);
    EXPECT_EQ(s.session_number, 0u);
    EXPECT_EQ(s.settings, state.settings_state.current());
    EXPECT_GE(s.at - t0, s.worker == "screenshot" ? 500ms : 2000ms) << s.worker << " started before its delay";
  }
  EXPECT_EQ(workers, c.workers);

  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  EXPECT_EQ(capture.running.load(), 0) << "stop joins the capture workers";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TrackingPhases,
    ::testing::Values(
        PhaseCase{"NothingSaved", std::nullopt, {"lightweight", "activity"}, {}},
        PhaseCase{"NoCapture", std::pair{0, false}, {"lightweight", "activity"}, {}},
        PhaseCase{"Screenshots", std::pair{10, false}, {"lightweight", "activity", "screenshot"}, {"screenshot"}},
        PhaseCase{"Recording", std::pair{0, true}, {"lightweight", "activity", "recording"}, {"recording"}},
        PhaseCase{"Both",
                  std::pair{5, true},
                  {"lightweight", "activity", "screenshot", "recording"},
                  {"screenshot", "recording"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Without a store nothing tracked would be kept: the start is refused with
// the store's failure, and nothing is started or said to be.
TEST_F(TrackingTest, AStoreThatCouldNotBeOpenedRefusesTheStart) {
  TrackingControl bare{logger, pool};
  state.db.set_failure("SQLite error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied");
  EXPECT_EQ(bare.start_tracking_users_activity(parts.app),
            std::unexpected(std::string("The local store could not be opened, so nothing could be recorded: SQLite "
                                        "error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied")));
  EXPECT_FALSE(state.is_tracking.load());
  EXPECT_EQ(state.tracking_session_counter.load(), 0u);
  EXPECT_TRUE(events_named("tracking-status").empty());
  EXPECT_TRUE(state.tracking_threads.with([](const auto& threads) { return threads.empty(); }));
}

TEST_F(TrackingTest, WithoutCaptureWorkersTheRunGoesOnWithoutThem) {
  TrackingControl bare{logger, pool};
  state.settings_state.set(Settings{.screenshot_frequency = 5, .video_recording_enabled = true});
  ASSERT_EQ(bare.start_tracking_users_activity(parts.app), "Tracking initialization started");
  ASSERT_TRUE(advance_until([&] { return events_named("tracking-status").size() == 2; }));
  std::vector<std::string> phases;
  for (const auto& p : events_named("tracking-phase")) phases.push_back(json::parse(p));
  EXPECT_EQ(phases, (std::vector<std::string>{"lightweight", "activity"}));
  EXPECT_TRUE(state.tracking_threads.with([](const auto& threads) { return threads.empty(); }));
  EXPECT_EQ(bare.stop_tracking_users_activity(), "Tracking stopped successfully");
}

// Settings the page saves only after the start still bring up the capture
// they ask for in the run under way, each worker once and with the settings
// that started it.
TEST_F(TrackingTest, SettingsSavedDuringARunStartTheCaptureItLacks) {
  start();
  ASSERT_EQ(value("save_settings", save_settings_args(10, false)), "Settings saved successfully");
  ASSERT_TRUE(advance_until([&] { return capture.running.load() == 1; }));
  ASSERT_EQ(value("save_settings", save_settings_args(5, true)), "Settings saved successfully");
  ASSERT_TRUE(advance_until([&] { return capture.running.load() == 2; }));
  ASSERT_EQ(value("save_settings", save_settings_args(1, true)), "Settings saved successfully");
  tick(3);

  const auto started = capture.started();
  ASSERT_EQ(started.size(), 2u) << "a worker that runs is not started again";
  EXPECT_EQ(started[0].worker, "screenshot");
  EXPECT_EQ(started[0].settings.screenshot_frequency, 10u);
  EXPECT_EQ(started[1].worker, "recording");
  EXPECT_EQ(started[1].settings.screenshot_frequency, 5u);
  for (const auto& s : started) EXPECT_EQ(s.session_number, 0u);
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  EXPECT_EQ(capture.running.load(), 0);
}

// A worker is in the list before its body runs, and a stop that finds the list
// held for a moment (a worker being put in) waits for it: either way the stop
// reaches every worker, and none outlives its run.
TEST_F(TrackingTest, EveryWorkerIsListedBeforeItRunsAndAStopReachesItThroughAHeldList) {
  std::atomic<bool> looked = false, listed_first = false, ended = false;
  start_tracking_thread(state, [&](std::stop_token stop) {
    listed_first = state.tracking_threads.with([](const auto& threads) { return threads.size() == 1; });
    looked = true;
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ended = true;
  });
  while (!looked) std::this_thread::yield();
  EXPECT_TRUE(listed_first);
  std::atomic<bool> held = false;
  std::jthread holder([&] {
    std::lock_guard lock(state.tracking_threads.mutex());
    held = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  while (!held) std::this_thread::yield();
  EXPECT_TRUE(join_tracking_threads(state, parts.clock, parts.clock.steady_now()));
  EXPECT_TRUE(ended) << "the worker still runs after the stop";
}

// A worker the settings ask for never begins during a pause or a break, nor
// after the run stopped.
TEST_F(TrackingTest, LateCaptureWaitsForTheEndOfAPauseAndNeverOutlivesTheRun) {
  const auto parked = [&](int waiting) {
    return eventually([&] {
      parts.clock.advance(100ms);
      return parts.clock.sleepers() == 1 + waiting && state.tracking_threads.with([](const auto& threads) {
        return threads.size();
      }) == static_cast<std::size_t>(waiting);
    });
  };
  start();
  ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
  ASSERT_EQ(value("save_settings", save_settings_args(10, true)), "Settings saved successfully");
  ASSERT_TRUE(parked(2)) << "both workers wait for the pause to end";
  EXPECT_TRUE(capture.started().empty());
  EXPECT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  ASSERT_TRUE(advance_until([&] { return capture.running.load() == 2; }));

  ASSERT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  ASSERT_EQ(value("save_settings", save_settings_args(0, false)), "Settings saved successfully");
  start();
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Lunch"}, {"intendedDurationSeconds", 600}})["status"],
            "break_started");
  ASSERT_EQ(value("save_settings", save_settings_args(10, false)), "Settings saved successfully");
  ASSERT_TRUE(parked(1)) << "the screenshot worker waits for the break to end";
  EXPECT_EQ(capture.started().size(), 2u);
  ASSERT_EQ(value("end_break_tracking")["status"], "break_ended");
  ASSERT_TRUE(advance_until([&] { return capture.running.load() == 1; }));
  EXPECT_EQ(capture.started().back().session_number, 1u);

  ASSERT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  ASSERT_EQ(value("save_settings", save_settings_args(10, true)), "Settings saved successfully");
  // Only the post-stop sync waits on the clock; then past every worker's
  // delay, and until nothing the settings could have set off is left to run.
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  parts.clock.advance(5s);
  ASSERT_TRUE(eventually([&] { return tracking.idle(); })) << "a task of the ended run still waits";
  EXPECT_TRUE(state.tracking_threads.with([](const auto& threads) { return threads.empty(); }));
  EXPECT_EQ(capture.started().size(), 3u) << "nothing starts for a run that ended";
  EXPECT_EQ(capture.running.load(), 0);
}

// With recording off nothing records: a pause and a resume say nothing of a recording.
TEST_F(TrackingTest, APauseWithoutARecordingSaysNothingOfOne) {
  start();
  log::Capture captured;
  ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
  ASSERT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  const auto out = captured.text(log::Stream::Out);
  EXPECT_NE(out.find("⏸️ Tracking paused"), std::string::npos) << out;
  EXPECT_EQ(out.find("Screen recording"), std::string::npos) << out;
  state.recording_active = true;
  ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
  EXPECT_NE(captured.text(log::Stream::Out).find("⏸️ Screen recording paused"), std::string::npos);
  state.recording_active = false;
  ASSERT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
}

// Of starts issued together exactly one proceeds; the others change nothing.
TEST_F(TrackingTest, ConcurrentStartsClaimOnce) {
  constexpr int kStarts = 8;
  const auto replies = at_once(kStarts, "start_tracking_users_activity");
  EXPECT_EQ(std::count(replies.begin(), replies.end(), "Tracking initialization started"), 1);
  EXPECT_EQ(std::count(replies.begin(), replies.end(), "Already tracking"), kStarts - 1);
  ASSERT_TRUE(advance_until([&] { return events_named("tracking-status").size() == 2; }));
  EXPECT_EQ(state.tracking_session_counter.load(), 1u);
  EXPECT_EQ(events_named("tracking-phase").size(), 2u);
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries"), std::vector<std::string>{"1"});
}

// A start while tracking emits nothing; the start after a stop is number 1.
TEST_F(TrackingTest, StartsAreNumberedAndARepeatedStartChangesNothing) {
  start();
  const auto events = parts.app.events().size();
  EXPECT_EQ(value("start_tracking_users_activity"), "Already tracking");
  EXPECT_EQ(parts.app.events().size(), events);
  EXPECT_EQ(state.tracking_session_counter.load(), 1u);

  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  ASSERT_TRUE(eventually([&] {
    parts.clock.advance(10ms);
    return logger.live_runs() == 0;
  }));
  start();
  EXPECT_EQ(events_named("tracking-status").back(), R"({"session_id":1,"status":"active"})");
}

TEST_F(TrackingTest, PauseAndResumeAnswerDifferentlyWhenNotTracking) {
  EXPECT_EQ(value("pause_tracking_users_activity"), "Not currently tracking");
  EXPECT_EQ(value("resume_tracking_users_activity"), (json{{"failed", "Not currently tracking"}}));
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_FALSE(state.recording_paused.load());
  EXPECT_EQ(capture.chunk_stops.load(), 0);

  start();
  EXPECT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
  EXPECT_TRUE(state.is_paused.load());
  EXPECT_TRUE(state.recording_paused.load());
  EXPECT_EQ(capture.chunk_stops.load(), 1) << "the chunk being recorded is closed";
  tick(120);
  EXPECT_TRUE(parts.stored().empty()) << "no interval closes while paused";
  EXPECT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_FALSE(state.recording_paused.load());

  // Resume does not look at breaks: it unpauses during one all the same.
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Lunch"}, {"intendedDurationSeconds", 600}})["status"],
            "break_started");
  EXPECT_TRUE(state.is_paused.load());
  EXPECT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_TRUE(state.breaks.break_active.load());
}

// The stop saves the tail, re-flags and ends the session, joins the workers
// and clears the interval; 3 s later one sync pass runs and then the archive
// moves the files of the session the pass delivered.
TEST_F(TrackingTest, StopSavesTheTailEndsTheSessionAndSyncsAndArchivesLater) {
  state.user_state.set(user_42());
  state.project_state.set(NamedItem{9, "Website"});
  state.task_state.set(NamedItem{3, "Layout"});
  state.settings_state.set(Settings{.screenshot_frequency = 5});
  start(1);
  const std::string session = get_current_session_id(state);
  ASSERT_FALSE(session.empty());
  tick(60);
  ASSERT_EQ(parts.stored().size(), 1u);
  parts.rows("UPDATE session_summaries SET synced_to_server = 1");
  const auto data = get_data_dir(parts.folders).value();
  std::filesystem::create_directories(data / "sessions");
  std::ofstream(data / "sessions" / ("session_summary_" + session + ".json")) << "{}";
  sync.pass = [&] { parts.rows("UPDATE session_summaries SET synced_to_server = 1"); };
  tick(15);

  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  EXPECT_FALSE(state.is_tracking.load());
  EXPECT_EQ(capture.running.load(), 0);
  const auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].notes, "partial_interval_on_stop");
  EXPECT_EQ(stored[1].interval_duration, 15u);
  EXPECT_EQ(stored[1].task_id, 3u);
  EXPECT_EQ(parts.rows("SELECT intervals_count, end_time IS NOT NULL, synced_to_server FROM session_summaries"),
            std::vector<std::string>{"2|1|0"})
      << "the summary holds the tail and waits for another upload";
  EXPECT_TRUE(get_current_session_id(state).empty());
  EXPECT_EQ(state.current_interval_id.current(), std::nullopt);

  // The sync's wait starts on a background worker: moving the clock before it
  // sleeps would move its deadline along.
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  const auto due = parts.clock.steady_now() + 3s;
  EXPECT_EQ(parts.clock.next_deadline(), due) << "the sync waits 3 s";
  parts.clock.advance(2900ms);
  EXPECT_EQ(parts.clock.next_deadline(), due) << "still asleep, so the sync cannot have run";
  EXPECT_EQ(sync.calls.load(), 0);
  parts.clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(data / "archives" / "sessions"); }));
  EXPECT_EQ(sync.calls.load(), 1);
  EXPECT_TRUE(eventually([&] {
    return std::filesystem::exists(data / "archives" / "sessions" / ("session_summary_" + session + ".json"));
  }));
}

TEST_F(TrackingTest, StopWhenNothingRunsSucceedsAndSchedulesNothing) {
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  EXPECT_TRUE(tracking.idle()) << "no session: no post-stop sync";
  parts.clock.advance(5s);
  ASSERT_TRUE(eventually([&] { return pool.idle(); }));
  EXPECT_EQ(sync.calls.load(), 0);
  EXPECT_TRUE(parts.stored().empty());
  EXPECT_EQ(value("get_tracking_status"), (json{{"active", false},
                                                {"paused", false},
                                                {"recording", false},
                                                {"status", "stopped"},
                                                {"unsaved_work_ms", 0},
                                                {"unsaved_break_ms", 0}}));
}

// A stop that finds a break open ends it first, at the stop's time, so its
// row is closed (nothing is left for the next start-up to restore); the work
// before the break was stored when it began, so the stop has no tail to add,
// and input on the break is not counted.
TEST_F(TrackingTest, StopDuringABreakEndsItAndTheTailLeavesItOut) {
  state.user_state.set(user_42());
  start();
  tick(20);
  const auto t_break = unix_seconds(parts.clock.now()).value();
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Coffee"}, {"intendedDurationSeconds", 1800}})["status"],
            "break_started");
  ASSERT_TRUE(input.emit(InputEvent{InputEvent::Kind::KeyDown}));
  tick(600);
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");

  EXPECT_EQ(parts.rows("SELECT end_time, duration_seconds, was_auto_ended FROM breaks"),
            std::vector<std::string>{fmt::format("{}|600|0", t_break + 600)});
  EXPECT_EQ(parts.rows("SELECT interval_duration, keystrokes, notes FROM activity_intervals"),
            std::vector<std::string>{"20|0|NULL"});
  EXPECT_FALSE(state.breaks.break_active.load());
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_EQ(value("get_break_status"), (json{{"on_break", false}}));
  EXPECT_EQ(value("end_break_tracking"), (json{{"failed", "No break currently active"}}));
  EXPECT_EQ(value("check_break_on_startup"), (json{{"status", "none"}})) << "nothing left open for the next start-up";
  // The session's summary counts its break and, as tracked time, the tail alone.
  EXPECT_EQ(parts.rows("SELECT total_break_time, total_duration, intervals_count FROM session_summaries"),
            std::vector<std::string>{"600|20|1"});
}

// The work done before a break that a stop ends is dated then: from the last
// close to the break's start, not from the break's end on into the time after
// the program stopped.
TEST_F(TrackingTest, AStopDuringABreakLeavesTheWorkBeforeItDatedWhenItWasDone) {
  state.user_state.set(user_42());
  start();
  tick(60);
  const auto closed = unix_seconds(parts.clock.now()).value();
  tick(15);
  const auto t_break = unix_seconds(parts.clock.now()).value();
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Coffee"}, {"intendedDurationSeconds", 300}})["status"],
            "break_started");
  tick(21);
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");

  const auto stored = parts.stored();
  ASSERT_EQ(stored.size(), 2u);
  const auto& before = stored[1];
  EXPECT_EQ(before.notes, std::nullopt) << "closed as the break began, not left for the stop";
  EXPECT_EQ(before.interval_duration, 15u);
  EXPECT_EQ(before.timestamp - 15, closed) << "it starts at the last close";
  EXPECT_EQ(before.utc_timestamp,
            velkorin::json::format_rfc3339_at_offset(velkorin::json::UtcTime{std::chrono::seconds{t_break}}, 0s))
      << "it ends where the break began";
  EXPECT_EQ(parts.rows("SELECT end_time - start_time, duration_seconds FROM breaks"),
            std::vector<std::string>{"21|21"});
  EXPECT_FALSE(state.is_paused.load()) << "nothing is paused once stopped";
}

// The wall-clock seconds an interval covers, and the keys counted in it.
struct Span {
  std::uint64_t from, to, keys;
  bool operator==(const Span&) const = default;
  friend void PrintTo(const Span& s, std::ostream* out) { *out << s.from << "-" << s.to << " (" << s.keys << " keys)"; }
};

// A break (taken at once or after a pause) that ends, and tracking goes on
// for some seconds before the stop: the work before the break is stored
// ending where it began, the work after it runs from its end, so no interval
// covers the break or reaches past the stop, and every tracked second is
// stored once, with the input made around it.
struct AroundABreak {
  int paused_before;  // seconds paused before the break
  int after;          // seconds tracked after it
};

class WorkAroundABreak : public TrackingTest, public ::testing::WithParamInterface<AroundABreak> {};

TEST_P(WorkAroundABreak, IsDatedWhenItWasDone) {
  const auto [paused_before, after] = GetParam();
  state.user_state.set(user_42());
  state.project_state.set(NamedItem{9, "Website"});
  const auto unix_now = [&] { return unix_seconds(parts.clock.now()).value(); };
  start();
  tick(60);
  const auto closed = unix_now();
  tick(14);
  ASSERT_TRUE(input.emit(InputEvent{InputEvent::Kind::KeyDown}));
  tick();
  const auto t_work_end = unix_now();  // a pause before the break ends the work as the break would
  if (paused_before > 0) {
    ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
    tick(paused_before);
  }
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Coffee"}, {"intendedDurationSeconds", 300}})["status"],
            "break_started");
  ASSERT_TRUE(input.emit(InputEvent{InputEvent::Kind::KeyDown}));
  tick(20);
  EXPECT_EQ(parts.stored().size(), 2u) << "the work before the break is stored while it lasts";
  ASSERT_EQ(value("end_break_tracking")["status"], "break_ended");
  const auto t_resume = unix_now();
  ASSERT_TRUE(input.emit(std::vector<InputEvent>{{InputEvent::Kind::KeyDown}, {InputEvent::Kind::KeyDown}}));
  tick(after);
  const auto t_stop = unix_now();
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");

  std::vector<Span> spans;
  for (const auto& i : parts.stored()) {
    // A closed interval is dated by its end, the tail by its start.
    const bool tail = i.notes == "partial_interval_on_stop";
    const auto from = tail ? i.timestamp : i.timestamp - i.interval_duration;
    spans.push_back({from, from + i.interval_duration, i.keystrokes});
  }
  std::vector<Span> expected{{closed - 60, closed, 0}, {t_work_end - 15, t_work_end, 1}};
  if (after < 60) {
    expected.push_back({t_resume, t_stop, 2});
  } else {
    expected.push_back({t_resume, t_resume + 60, 2});
    expected.push_back({t_resume + 60, t_stop, 0});
  }
  EXPECT_EQ(spans, expected);
  EXPECT_EQ(parts.rows("SELECT end_time - start_time FROM breaks"), std::vector<std::string>{"20"});
  EXPECT_EQ(value("get_project_time_today", {{"projectId", 9}}), 60 + 15 + after) << "each tracked second once";
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkAroundABreak,
                         ::testing::Values(AroundABreak{0, 10}, AroundABreak{0, 70}, AroundABreak{30, 10}),
                         [](const ::testing::TestParamInfo<AroundABreak>& c) {
                           return fmt::format("Paused{}Tracked{}After", c.param.paused_before, c.param.after);
                         });

// A pause, or a suspend of the machine, stops the work: the interval it
// interrupts is closed where the work stopped and the work after it is dated
// from where it resumed, so no interval covers the pause or the suspend,
// neither of which is ever tracked time.
enum class Away { Pause, Suspend };

class WorkAroundAnAbsence : public TrackingTest, public ::testing::WithParamInterface<Away> {};

TEST_P(WorkAroundAnAbsence, IsDatedBeforeAndAfterIt) {
  state.user_state.set(user_42());
  const auto unix_now = [&] { return unix_seconds(parts.clock.now()).value(); };
  start();
  tick(60);
  const auto closed = unix_now();
  tick(29);
  ASSERT_TRUE(input.emit(InputEvent{InputEvent::Kind::KeyDown}));
  tick();
  const auto t_away = unix_now();
  if (GetParam() == Away::Pause) {
    ASSERT_EQ(value("pause_tracking_users_activity"), "Tracking paused successfully");
    ASSERT_TRUE(input.emit(InputEvent{InputEvent::Kind::KeyDown}));  // made while paused: not counted
    tick(3600);
    ASSERT_EQ(value("resume_tracking_users_activity"), "Tracking resumed successfully");
  } else {
    parts.clock.suspend(3600s);
  }
  const auto t_back = unix_now();
  ASSERT_EQ(t_back, t_away + 3600);
  ASSERT_TRUE(input.emit(std::vector<InputEvent>{{InputEvent::Kind::KeyDown}, {InputEvent::Kind::KeyDown}}));
  tick(60);
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");

  std::vector<Span> spans;
  for (const auto& i : parts.stored()) {
    const bool tail = i.notes == "partial_interval_on_stop";
    const auto from = tail ? i.timestamp : i.timestamp - i.interval_duration;
    spans.push_back({from, from + i.interval_duration, i.keystrokes});
  }
  // Keys pressed just after a suspend may fall to the interval it interrupts:
  // only the run's next look tells it from the time before it.
  const std::uint64_t keys_after = GetParam() == Away::Pause ? 2 : 0;
  EXPECT_EQ(spans, (std::vector<Span>{{closed - 60, closed, 0},
                                      {t_away - 30, t_away, 1 + 2 - keys_after},
                                      {t_back, t_back + 60, keys_after}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkAroundAnAbsence, ::testing::Values(Away::Pause, Away::Suspend),
                         [](const ::testing::TestParamInfo<Away>& c) {
                           return c.param == Away::Pause ? "Pause" : "Suspend";
                         });

// Two stops at once (the window closing as the page stops, two page calls,
// the idle countdown's stop and the page's): one waits for the other and finds
// a stopped run, so the tail is saved once and the session ended once.
TEST_F(TrackingTest, StopsAtOnceSaveOneTailAndEndTheSessionOnce) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    start();
    const auto session = get_current_session_id(state);
    const auto from = state.logger.interval_mark.load();  // the session's start, in tracked seconds
    tick(25);
    log::Capture captured;
    const auto replies = at_once(3, "stop_tracking_users_activity");
    EXPECT_EQ(std::count(replies.begin(), replies.end(), "Tracking stopped successfully"), 3);
    EXPECT_EQ(captured.text(log::Stream::Out).find("skipping duplicate end"), std::string::npos)
        << "the later stops find the session ended and say nothing of ending it";
    EXPECT_EQ(parts.rows("SELECT COUNT(*), SUM(interval_duration) FROM activity_intervals WHERE session_id = '" +
                         session + "'"),
              std::vector<std::string>{fmt::format("1|{}", tracked_seconds(state) - from)});
    EXPECT_EQ(parts.rows("SELECT intervals_count, end_time IS NOT NULL FROM session_summaries WHERE session_id = '" +
                         session + "'"),
              std::vector<std::string>{"1|1"});
    EXPECT_EQ(logger.live_runs(), 0u);
  }
}

// Tracked seconds of every stored interval, the tail included, reach the
// time statistics under the interval's project and task.
TEST_F(TrackingTest, IntervalsReachTheTimeStatistics) {
  state.project_state.set(NamedItem{9, "Website"});
  state.task_state.set(NamedItem{3, "Layout"});
  start();
  // Each close is waited for before the task changes or time moves on, so a
  // slow machine (or a sanitizer build) closes it at the same virtual instant.
  tick(60);
  ASSERT_TRUE(eventually([&] { return parts.stored().size() == 1; }));
  ASSERT_EQ(value("save_task", {{"id", 4}, {"name", "Copy"}}), "Task saved successfully");
  tick(60);
  ASSERT_TRUE(eventually([&] { return parts.stored().size() == 2; }));
  tick(10);
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");

  EXPECT_EQ(value("get_task_time_today", {{"projectId", 9}, {"taskId", 3}}), 60);
  EXPECT_EQ(value("get_task_time_today", {{"projectId", 9}, {"taskId", 4}}), 70);
  EXPECT_EQ(value("get_project_time_today", {{"projectId", 9}}), 130);
  EXPECT_EQ(value("get_all_time_stats"), json::parse(R"({"grand_total_seconds": 130, "projects": [
                {"project_id": 9, "task_breakdown": {"3": 60, "4": 70}, "total_seconds": 130}]})"));
  EXPECT_EQ(value("get_time_tracking_range", {{"startDate", "2026-03-02"}, {"endDate", "2026-03-02"}})["total_seconds"],
            130);
}

// Without a store tracking still starts and stops; a break cannot be stored
// and is refused with the store's error, never half opened.
class TrackingWithoutStoreTest : public TrackingTest {
protected:
  void SetUp() override {}  // the store never opened
};

TEST_F(TrackingWithoutStoreTest, TrackingRunsAndBreaksAreRefused) {
  start();
  EXPECT_EQ(value("stop_tracking_users_activity"), "Tracking stopped successfully");
  const std::string pool_error = "DB error: Config error: DB pool not initialised — call db::init_db() at startup";
  EXPECT_EQ(value("start_break_tracking", {{"breakType", "Lunch"}, {"intendedDurationSeconds", 60}}),
            (json{{"failed", pool_error}}));
  EXPECT_FALSE(state.breaks.break_active.load());
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_EQ(value("get_break_status"), (json{{"on_break", false}}));
  EXPECT_EQ(value("end_break_tracking"), (json{{"failed", "No break currently active"}}));
  state.user_state.set(user_42());
  EXPECT_EQ(value("check_break_on_startup"), (json{{"status", "none"}}));
}

}  // namespace
}  // namespace velkorin::testing
