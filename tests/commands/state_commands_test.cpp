#include "support/command_harness.hpp"

#include "core/commands/core_commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace velkorin::commands {
namespace {

using nlohmann::json;
using testing::CommandHarness;

struct StateCommandsTest : ::testing::Test {
  StateCommandsTest() { attach_core_commands(h.registry); }
  CommandHarness h;
};

json settings_args(std::uint64_t frequency, bool call_timeout, std::string chunk) {
  return {{"screenshotFrequency", frequency},
          {"blurScreenshot", true},
          {"callTimeout", call_timeout},
          {"timeout", 300},
          {"shiftLength", 420},
          {"videoRecordingEnabled", true},
          {"organizationVideoRecordingEnabled", false},
          {"videoRecordingChunkSize", chunk},
          {"videoRecordingChunkMinutes", 10}};
}

TEST_F(StateCommandsTest, SettingsDefaultUntilSavedThenReplacedWhole) {
  EXPECT_EQ(h.call("get_settings").json,
            R"({"screenshot_frequency":0,"blur_screenshot":false,"call_timeout":false,"timeout":0,)"
            R"("shift_length":480,"video_recording_enabled":false,"organization_video_recording_enabled":false,)"
            R"("video_recording_chunk_size":"FIVE_MIN","video_recording_chunk_minutes":5})");

  EXPECT_EQ(h.value("save_settings", settings_args(5, true, "TEN_MIN")), "Settings saved successfully");
  EXPECT_EQ(h.value("save_settings", settings_args(0, false, "ONE_MIN")), "Settings saved successfully");
  EXPECT_EQ(h.call("get_settings").json,
            R"({"screenshot_frequency":0,"blur_screenshot":true,"call_timeout":false,"timeout":300,)"
            R"("shift_length":420,"video_recording_enabled":true,"organization_video_recording_enabled":false,)"
            R"("video_recording_chunk_size":"ONE_MIN","video_recording_chunk_minutes":10})");
}

TEST_F(StateCommandsTest, ProjectAndTaskSelections) {
  EXPECT_EQ(h.value("get_project"), nullptr);
  EXPECT_EQ(h.value("save_project", json{{"id", 7}, {"name", "A"}}), "Project saved successfully");
  EXPECT_EQ(h.call("get_project").json, R"({"id":7,"name":"A"})");
  EXPECT_EQ(h.value("get_task"), nullptr);  // the two holders are separate

  // Copies of the handle (as the logger keeps) see later saves.
  auto logger_copy = h.state.task_state;
  EXPECT_EQ(h.value("save_task", json{{"id", 9}, {"name", "Review"}}), "Task saved successfully");
  EXPECT_EQ(logger_copy.get(), (NamedItem{9, "Review"}));
}

TEST_F(StateCommandsTest, CountdownNeedsTheSettingAndTheWindow) {
  EXPECT_EQ(h.value("start_countdown", json{{"secs", 60}}), "Countdown disabled in settings");
  EXPECT_TRUE(h.app.events().empty());

  h.value("save_settings", settings_args(5, true, "FIVE_MIN"));
  EXPECT_EQ(h.value("start_countdown", json{{"secs", 60}}), "Countdown started successfully");
  ASSERT_EQ(h.app.events().size(), 1u);
  EXPECT_EQ(h.app.events()[0].name, "start-countdown");
  EXPECT_EQ(h.app.events()[0].payload_json, "60");
  EXPECT_EQ(h.app.is_window_visible("countdown"), true);
  EXPECT_FALSE(h.app.focused());

  h.app.remove_window("countdown");
  EXPECT_EQ(h.value("start_countdown", json{{"secs", 60}}), (json{{"failed", "Countdown window not found"}}));
}

TEST_F(StateCommandsTest, TrackingStatusFollowsTheFlags) {
  struct FlagCase {
    bool tracking, paused, recording;
    const char* status;
  };
  for (auto c : {FlagCase{false, true, false, "stopped"}, FlagCase{true, true, true, "paused"},
                 FlagCase{true, false, false, "active"}}) {
    h.state.is_tracking = c.tracking;
    h.state.is_paused = c.paused;
    h.state.recording_active = c.recording;
    EXPECT_EQ(h.call("get_tracking_status").json,
              fmt::format(R"({{"active":{},"paused":{},"recording":{},"status":"{}",)"
                          R"("unsaved_work_ms":0,"unsaved_break_ms":0}})",
                          c.tracking, c.paused, c.recording, c.status));
    EXPECT_EQ(h.value("get_recording_status"), c.recording ? "Recording" : "Idle");
  }
}

TEST_F(StateCommandsTest, TimeStatistics) {
  auto range = [&](const char* start, const char* end) {
    return h.value("get_time_tracking_range", json{{"startDate", start}, {"endDate", end}});
  };
  EXPECT_EQ(range("2024-01", "2024-01-02"), (json{{"failed", "Invalid start date: premature end of input"}}));
  EXPECT_EQ(range("2024-01-01x", "x"), (json{{"failed", "Invalid start date: trailing input"}}));
  EXPECT_EQ(range("2024-01-01", "2024-02-30"), (json{{"failed", "Invalid end date: input is out of range"}}));
  // A start after the end is accepted; the texts are echoed as received.
  EXPECT_EQ(h.call("get_time_tracking_range", json{{"startDate", "2024-02-01"}, {"endDate", "2024-1-1"}}).json,
            R"({"daily_breakdown":{},"end_date":"2024-1-1","start_date":"2024-02-01","total_seconds":0})");
  EXPECT_EQ(h.call("get_all_time_stats").json, R"({"grand_total_seconds":0,"projects":[]})");
  EXPECT_EQ(h.value("get_task_time_today", json{{"projectId", 0}, {"taskId", 0}}), 0);

  h.clock.set_now(date::sys_days{date::year{2026} / 3 / 5} + std::chrono::seconds{1});
  EXPECT_EQ(h.call("get_today_time_breakdown").json, R"({"date":"2026-03-05","projects":[],"total_seconds":0})");

  // With recorded time the same readers report it.
  h.state.today_total_seconds = 999;
  h.state.time_tracking_data.with([](TimeTrackingData& d) {
    d.daily_project_task_times["2026-03-05"][3] = {{0, 10}, {4, 20}};
    d.daily_project_task_times["2026-03-01"][3] = {{4, 5}};
    d.daily_project_task_times["garbage"][3] = {{4, 1000}};
    d.total_project_times = {{3, 35}, {8, 1}};
    d.total_task_times[3] = {{0, 10}, {4, 25}};
  });
  EXPECT_EQ(h.value("get_project_time_today", json{{"projectId", 3}}), 30);
  EXPECT_EQ(h.value("get_task_time_today", json{{"projectId", 3}, {"taskId", 4}}), 20);
  EXPECT_EQ(h.call("get_today_time_breakdown").json,
            R"({"date":"2026-03-05","projects":[{"no_task_seconds":10,"project_id":3,)"
            R"("tasks":[{"seconds":20,"task_id":4}],"total_seconds":30}],"total_seconds":999})");
  EXPECT_EQ(range("2026-03-02", "2026-03-31"),
            json::parse(R"({"daily_breakdown":{"2026-03-05":{"3":{"0":10,"4":20}}},"end_date":"2026-03-31",)"
                        R"("start_date":"2026-03-02","total_seconds":30})"));
  EXPECT_EQ(h.call("get_all_time_stats").json,
            R"({"grand_total_seconds":36,"projects":[{"project_id":3,"task_breakdown":{"0":10,"4":25},)"
            R"("total_seconds":35},{"project_id":8,"task_breakdown":null,"total_seconds":1}]})");
}

}  // namespace
}  // namespace velkorin::commands
