#include "core/logger/tail_flush.hpp"
#include "core/json/date_time.hpp"
#include "core/time/unix_time.hpp"
#include "support/logger_fixture.hpp"

namespace velkorin::testing {
namespace {

class TailFlushTest : public LoggerTest {
protected:
  void SetUp() override {
    LoggerTest::SetUp();
    state.user_state.set(user_42());
    session = start_new_session(logger, "42").value();
    counters->add_keystroke();
    counters->add_keystroke();
    counters->add_click();
    state.logger.current_flush_ctx.set(FlushContext{NamedItem{9, "Website"}, std::nullopt, counters});
    state.last_screenshot_path.set("shots/next.webp");
  }
  std::uint64_t t0() const { return unix_seconds(kStart).value(); }

  std::shared_ptr<ActivityCounters> counters = std::make_shared<ActivityCounters>();
  std::string session;
};

// The tail's length is the tracked time since the last close (monotonic,
// pauses left out); the wall clock only dates it, up to the stop or to the
// start of a break the run had not closed the work at yet.
TEST_F(TailFlushTest, SavesTheTailSinceTheLastCloseOrTheSessionStart) {
  const struct {
    std::uint64_t last_close;  // 0: no close yet
    std::int64_t tracked;      // seconds since the last close
    std::chrono::seconds stop_at;
    std::uint64_t length, timestamp;
    const char* first_line;
    std::uint64_t work_ends_at = 0;  // a break began then; 0: none
  } cases[] = {
      {t0() + 60, 25, 85s, 25, t0() + 60, "🔚 force_flush: flushing partial tail interval of 25s\n"},
      {0, 40, 40s, 40, t0(), "ℹ️  force_flush: no tick fired yet, using SESSION_START_TIME as interval start\n"},
      // Input within the second of the last close: a tail of 1 s carries it.
      {t0() + 60, 0, 60s, 1, t0() + 60, "🔚 force_flush: flushing partial tail interval of 1s\n"},
      // The wall clock set back an hour changes only the dates.
      {t0() + 60, 30, -3540s, 30, t0() + 60, "🔚 force_flush: flushing partial tail interval of 30s\n"},
      // Stopped 20 s into a break that began 15 s after the last close.
      {t0() + 60, 15, 95s, 15, t0() + 60, "🔚 force_flush: flushing partial tail interval of 15s\n", t0() + 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    state.logger.last_log_timestamp = c.last_close;
    state.logger.interval_mark = tracked_seconds(state) - c.tracked;
    state.logger.work_ends_at = c.work_ends_at;
    state.logger.current_flush_ctx.set(FlushContext{NamedItem{9, "Website"}, std::nullopt, counters});
    counters->add_keystroke();
    parts.clock.set_now(kStart + c.stop_at);
    const auto recent_before = state.logger.recent_intervals.snapshot().size();
    ::testing::internal::CaptureStdout();
    force_flush(logger);
    const auto out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with(c.first_line)) << out;
    EXPECT_NE(out.find("🔄 force_flush: LAST_LOG_TIMESTAMP reset after flush\n"), std::string::npos);

    auto stored = db::get_intervals_for_session(parts.slot, session).value();
    auto tail = std::find_if(stored.begin(), stored.end(), [&](const auto& i) {
      return i.interval_duration == c.length && i.updated_at == unix_seconds(parts.clock.now()).value();
    });
    ASSERT_NE(tail, stored.end());
    EXPECT_EQ(tail->timestamp, c.timestamp);
    EXPECT_EQ(tail->created_at, c.timestamp);
    const auto ended = c.work_ends_at != 0 ? c.work_ends_at : unix_seconds(parts.clock.now()).value();
    EXPECT_EQ(tail->utc_timestamp,
              velkorin::json::format_rfc3339_at_offset(velkorin::json::UtcTime{std::chrono::seconds{ended}}, 0s));
    EXPECT_EQ(tail->notes, "partial_interval_on_stop");
    EXPECT_EQ(tail->user_id, "42");
    EXPECT_EQ(tail->project_id, 9u);
    EXPECT_EQ(tail->task_id, std::nullopt);
    EXPECT_EQ(tail->screenshot_path, std::nullopt);
    EXPECT_EQ(tail->id, state.current_interval_id.current());
    EXPECT_EQ(state.logger.last_log_timestamp.load(), 0u);
    EXPECT_EQ(state.logger.interval_mark.load(), tracked_seconds(state));
    EXPECT_EQ(state.logger.work_ends_at.load(), 0u);
    EXPECT_EQ(state.logger.recent_intervals.snapshot().size(), recent_before + 1);
  }
  auto stored = db::get_intervals_for_session(parts.slot, session).value();
  ASSERT_EQ(stored.size(), 5u);
  std::uint32_t keys = 0;
  for (const auto& i : stored) keys += i.keystrokes;
  EXPECT_EQ(keys, 2u + 5) << "counted once";
  EXPECT_TRUE(parts.app.events().empty());
  EXPECT_EQ(state.last_screenshot_path.get(), "shots/next.webp");

  // Nothing tracked and no input since the last close: no second is made up.
  state.logger.last_log_timestamp = t0() + 60;
  ::testing::internal::CaptureStdout();
  force_flush(logger);
  EXPECT_TRUE(::testing::internal::GetCapturedStdout().ends_with(
      "ℹ️  force_flush: nothing tracked since the last close, skipping\n"));
  EXPECT_EQ(db::get_intervals_for_session(parts.slot, session).value().size(), 5u);
}

TEST_F(TailFlushTest, SkipsWhatItCannotPlace) {
  const struct {
    const char* name;
    bool flush_context, session_active, session_start;
    const char* last_line;
    bool counts_taken;
  } cases[] = {
      {"no logger run", false, true, true, "ℹ️  force_flush: no flush context set, skipping\n", false},
      {"no session", true, false, true, "⚠️ force_flush: no active session ID, skipping save\n", true},
      {"nothing begun", true, true, false, "ℹ️  force_flush: no session in progress, skipping\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counters->add_move();
    auto context = FlushContext{std::nullopt, std::nullopt, counters};
    state.logger.current_flush_ctx.set(c.flush_context ? std::optional(context) : std::nullopt);
    state.logger.current_session_id.set(c.session_active ? session : "");
    state.logger.session_start_time = c.session_start ? t0() : 0;
    state.logger.last_log_timestamp = 0;
    ::testing::internal::CaptureStdout();
    force_flush(logger);
    EXPECT_TRUE(::testing::internal::GetCapturedStdout().ends_with(c.last_line));
    EXPECT_EQ(counters->peek().mouse_moves == 0, c.counts_taken);
    counters->take();
  }
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM activity_intervals"), std::vector<std::string>{"0"});
  EXPECT_TRUE(state.logger.recent_intervals.snapshot().empty());
}

TEST_F(TailFlushTest, AFailedSaveKeepsTheTailInMemoryAndResetsTheTiming) {
  ASSERT_TRUE(
      db::connect(parts.slot)
          .value()
          ->execute(
              "CREATE TRIGGER refuse BEFORE INSERT ON activity_intervals BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  state.logger.last_log_timestamp = t0();
  parts.clock.advance(30s);
  ::testing::internal::CaptureStderr();
  force_flush(logger);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "⚠️ force_flush: failed to save partial interval: SQLite error: disk full\n");
  const auto recent = state.logger.recent_intervals.snapshot();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].interval_duration, 30u);
  EXPECT_EQ(state.logger.last_log_timestamp.load(), 0u);
}

}  // namespace
}  // namespace velkorin::testing
