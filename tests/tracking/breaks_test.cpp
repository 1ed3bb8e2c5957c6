#include "tracking/tracking_fixture.hpp"

#include "core/logger/sessions.hpp"
#include "core/store/break_store.hpp"
#include "core/store/sync_marks.hpp"

#include <functional>

namespace velkorin::testing {
namespace {

using nlohmann::json;

class BreaksTest : public TrackingTest {
protected:
  std::uint64_t unix_now() const {
    return static_cast<std::uint64_t>(
        std::chrono::floor<std::chrono::seconds>(parts.clock.now()).time_since_epoch().count());
  }
};

// A break taken without a logger session gets a session of its own; ending it
// closes the row, records the break in that session and resumes tracking.
TEST_F(BreaksTest, BreakWithoutASessionGetsABreakOnlySession) {
  state.user_state.set(user_42());
  const auto start = unix_now();
  auto started =
      value("start_break_tracking",
            {{"breakType", "Lunch"}, {"intendedDurationSeconds", 1800}, {"projectId", 9}, {"projectName", "Website"}});
  ASSERT_EQ(started["status"], "break_started") << started;
  const std::string id = started["break_id"];
  EXPECT_EQ(started, (json{{"status", "break_started"},
                           {"break_id", id},
                           {"break_type", "Lunch"},
                           {"start_time", start},
                           {"intended_duration_seconds", 1800},
                           {"reason", nullptr}}));
  EXPECT_TRUE(state.is_paused.load()) << "a break pauses even when tracking does not run";
  EXPECT_TRUE(get_current_session_id(state).empty()) << "the break-only session never becomes the logger's";
  const auto sessions = parts.rows("SELECT session_id FROM session_summaries");
  ASSERT_EQ(sessions.size(), 1u);
  const std::string session = sessions[0];
  const auto s = std::to_string(start);
  EXPECT_EQ(parts.rows("SELECT user_id, org_id, device_name, start_time, end_time, total_duration, total_break_time, "
                       "intervals_count, top_applications, break_sessions, synced_to_server FROM session_summaries"),
            std::vector<std::string>{fmt::format("42|7|{}|{}|{}|0|0|0|[]|[]|0", machine_name().value(), s, s)});
  EXPECT_EQ(
      parts.rows("SELECT session_id, user_id, org_id, break_type, reason, project_id, project_name, task_id, "
                 "start_time, intended_duration_seconds, end_time, was_auto_ended, created_at FROM breaks"),
      std::vector<std::string>{fmt::format("{}|42|7|Lunch|NULL|9|Website|NULL|{}|1800|NULL|0|{}", session, s, s)});

  parts.clock.advance(90s);
  auto ended = value("end_break_tracking");
  EXPECT_EQ(ended, (json{{"status", "break_ended"},
                         {"break_type", "Lunch"},
                         {"duration", 90},
                         {"start_time", start},
                         {"end_time", start + 90},
                         {"reason", nullptr}}));
  EXPECT_EQ(parts.rows("SELECT end_time, duration_seconds, was_auto_ended FROM breaks"),
            std::vector<std::string>{fmt::format("{}|90|0", start + 90)});
  EXPECT_EQ(parts.rows("SELECT end_time, total_duration, total_break_time, break_sessions, updated_at "
                       "FROM session_summaries"),
            std::vector<std::string>{fmt::format("{}|90|90|[\"{}\"]|{}", start + 90, id, start + 90)});
  EXPECT_FALSE(state.is_paused.load());
  EXPECT_FALSE(state.breaks.break_active.load());
  EXPECT_EQ(state.logger.last_log_timestamp.load(), start + 90) << "the next interval starts where the break ended";
  EXPECT_EQ(value("end_break_tracking"), (json{{"failed", "No break currently active"}}));
}

// During tracking the break joins the logger's session: no session row of its
// own, none updated at its end, and no interval closes while it runs.
TEST_F(BreaksTest, BreakDuringTrackingBelongsToTheLoggerSession) {
  start();
  const std::string session = get_current_session_id(state);
  auto started =
      value("start_break_tracking", {{"breakType", "Coffee"}, {"reason", "tired"}, {"intendedDurationSeconds", 300}});
  ASSERT_EQ(started["reason"], "tired");
  EXPECT_EQ(parts.rows("SELECT session_id, reason FROM breaks"), std::vector<std::string>{session + "|tired"});
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM session_summaries"), std::vector<std::string>{"1"});
  tick(120);
  EXPECT_TRUE(parts.stored().empty());
  auto ended = value("end_break_tracking");
  EXPECT_EQ(ended["duration"], 120);
  EXPECT_EQ(ended["reason"], "tired");
  EXPECT_EQ(parts.rows("SELECT break_sessions, total_break_time FROM session_summaries"),
            std::vector<std::string>{"[]|0"});
}

// Two starts can never both open a break: of starts issued together one
// proceeds, and a start during a break is refused without writing a row.
TEST_F(BreaksTest, OnlyOneBreakOpensAtATime) {
  constexpr int kStarts = 8;
  const auto replies =
      at_once(kStarts, "start_break_tracking", {{"breakType", "Lunch"}, {"intendedDurationSeconds", 60}});
  const auto opened = std::count_if(replies.begin(), replies.end(), [](const json& r) {
    return r.contains("status") && r["status"] == "break_started";
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::count(replies.begin(), replies.end(), json{{"failed", "Break already active"}}), kStarts - 1);
  EXPECT_EQ(value("start_break_tracking", {{"breakType", "Again"}, {"intendedDurationSeconds", 60}}),
            (json{{"failed", "Break already active"}}));
  EXPECT_EQ(parts.rows("SELECT COUNT(*) FROM breaks"), std::vector<std::string>{"1"});
}

// A break is measured on the boot-time clock: the status counts it down and
// never ends it, a change of the wall clock either way only moves the dates,
// and a suspend counts (the person was away). Its end stores that length,
// dated by the wall clock.
TEST_F(BreaksTest, ABreakLastsItsRealLengthWhateverTheWallClockDoes) {
  state.user_state.set(user_42());
  EXPECT_EQ(value("get_break_status"), (json{{"on_break", false}}));
  const auto start = unix_now();
  ASSERT_EQ(value("start_break_tracking", {{"breakType", "Walk"}, {"intendedDurationSeconds", 600}})["status"],
            "break_started");
  const struct {
    const char* what;
    std::function<void()> step;
    std::uint64_t elapsed;
  } steps[] = {
      {"just begun", [] {}, 0},
      {"20 s on", [&] { parts.clock.advance(20s); }, 20},
      {"the clock corrected by +2 h", [&] { parts.clock.set_now(parts.clock.now() + 2h); }, 20},
      {"100 s on", [&] { parts.clock.advance(100s); }, 120},
      {"the clock set back 3 h", [&] { parts.clock.set_now(parts.clock.now() - 3h); }, 120},
      {"suspended for 5 min", [&] { parts.clock.suspend(5min); }, 420},
      {"180 s on", [&] { parts.clock.advance(180s); }, 600},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(value("get_break_status"), (json{{"on_break", true},
                                               {"break_type", "Walk"},
                                               {"start_time", start},
                                               {"intended_duration_seconds", 600},
                                               {"elapsed_seconds", s.elapsed},
                                               {"remaining_seconds", 600 - s.elapsed}}));
    EXPECT_EQ(value("check_break_on_startup")["elapsed_seconds"], s.elapsed) << "a reload reads the same length";
  }
  const auto end = unix_now();
  EXPECT_EQ(end, start - 3600 + 600) << "the wall clock moved on by the break less an hour";
  const auto ended = value("end_break_tracking");
  EXPECT_EQ(ended["duration"], 600);
  EXPECT_EQ(ended["start_time"], end - 600) << "dated from its end and length, never after its end";
  EXPECT_EQ(ended["end_time"], end);
  EXPECT_EQ(parts.rows("SELECT start_time, end_time, duration_seconds FROM breaks"),
            std::vector<std::string>{fmt::format("{}|{}|600", end - 600, end)});
  EXPECT_EQ(parts.rows("SELECT total_break_time FROM session_summaries"), std::vector<std::string>{"600"});
}

// The row the service receives ends after it begins and spans its measured
// length whichever way the wall clock was corrected during the break; so does
// the summary row of a break taken outside a tracking session.
TEST_F(BreaksTest, AClockCorrectionDuringABreakDatesItsRowFromItsEnd) {
  state.user_state.set(user_42());
  const struct {
    const char* name;
    std::chrono::seconds jump;
  } cases[] = {{"set forward 2 h", +2h}, {"set back 1 h", -1h}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = value("start_break_tracking", {{"breakType", "Walk"}, {"intendedDurationSeconds", 900}});
    ASSERT_EQ(started["status"], "break_started");
    parts.clock.advance(100s);
    parts.clock.set_now(parts.clock.now() + c.jump);
    parts.clock.advance(200s);
    const auto end = static_cast<std::int64_t>(unix_now());
    ASSERT_EQ(value("end_break_tracking")["start_time"], end - 300);

    const auto rows = db::get_unsynced_breaks(parts.slot, "42").value();
    const auto sent = breaks_to_payload(rows);
    const auto it = std::ranges::find(sent, started["break_id"].get<std::string>(), &BreakData::id);
    ASSERT_NE(it, sent.end());
    EXPECT_EQ(std::tie(it->start_time, it->end_time, it->duration_seconds), std::make_tuple(end - 300, end, 300));
    EXPECT_EQ(parts.rows("SELECT start_time <= end_time, end_time, total_duration FROM session_summaries "
                         "WHERE session_id = '" +
                         it->session_id + "'"),
              std::vector<std::string>{fmt::format("1|{}|300", end)});
  }
}

TEST(BreakOnlySessionList, AppendsToWhatIsStored) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"[]", R"(["b"])"},
               {R"(["a"])", R"(["a","b"])"},
               {"not json", R"(["b"])"},
               {"[1,2]", R"(["b"])"},
               {"", R"(["b"])"}};
  for (const auto& c : cases) EXPECT_EQ(append_break_id(c.stored, "b"), c.expected) << c.stored;
}

// A session with intervals is a logger session: a break ended into it leaves
// it as it is, while a break-only session takes the break's end and duration.
TEST_F(BreaksTest, OnlyBreakOnlySessionsTakeTheBreak) {
  ASSERT_TRUE(create_break_only_session(parts.slot, "solo", "42", "7", "dev", "pc", 1000));
  ASSERT_TRUE(create_break_only_session(parts.slot, "busy", "42", "7", "dev", "pc", 1000));
  parts.rows("UPDATE session_summaries SET break_sessions = '[\"a\"]'");
  parts.rows("UPDATE session_summaries SET intervals_count = 3 WHERE session_id = 'busy'");
  ASSERT_TRUE(update_break_only_session(parts.slot, "solo", "b", 1600, 600));
  ASSERT_TRUE(update_break_only_session(parts.slot, "busy", "b", 1600, 600));
  ASSERT_TRUE(update_break_only_session(parts.slot, "missing", "b", 1600, 600));
  EXPECT_EQ(parts.rows("SELECT session_id, end_time, total_duration, total_break_time, break_sessions "
                       "FROM session_summaries ORDER BY session_id"),
            (std::vector<std::string>{R"(busy|1000|0|0|["a"])", R"(solo|1600|600|600|["a","b"])"}));
}

}  // namespace
}  // namespace velkorin::testing
