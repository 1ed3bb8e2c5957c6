#include "core/model/session_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velkorin {
namespace {

TEST(SessionSummaryJson, ARunningSessionWithoutUserBreaksOrTopListsIsWrittenInFull) {
  SessionSummary s;
  s.session_id = "20260301_080000_0001_abcdef12";
  s.device_id = "dev";
  s.device_name = "host";
  s.start_time = 100;
  s.average_focus_score = std::nan("");
  s.average_productivity_score = 0.5;
  EXPECT_EQ(serialize_session_summary(s),
            R"({"session_id":"20260301_080000_0001_abcdef12","user_id":null,"device_id":"dev",)"
            R"("device_name":"host","start_time":100,"end_time":null,"total_duration":0,"active_time":0,)"
            R"("idle_time":0,"productive_time":0,"distracting_time":0,"neutral_time":0,"total_break_time":0,)"
            R"("break_sessions":[],"total_keystrokes":0,"total_mouse_clicks":0,"total_mouse_moves":0,)"
            R"("total_window_switches":0,"average_focus_score":null,"average_productivity_score":0.5,)"
            R"("intervals_count":0,"top_applications":[],"top_websites":[],"unusual_patterns_detected":0,)"
            R"("synced_to_server":false,"created_at":0,"updated_at":0})");
  EXPECT_EQ(serialize_break_sessions(s.break_sessions), "[]");
}

TEST(SessionSummaryJson, BreaksAndTopListsAreNestedArrays) {
  SessionSummary s;
  s.user_id = "42";
  s.end_time = 200;
  s.break_sessions = {{"Lunch", 10, 70, 60, "food"}, {"Unknown", 80, 90, 10, std::nullopt}};
  s.top_applications = {{"Unknown", 120}, {"chrome", 45}};
  s.top_websites = {{"example.com", 30}};
  const auto text = serialize_session_summary(s);
  EXPECT_NE(text.find(R"("user_id":"42")"), std::string::npos);
  EXPECT_NE(text.find(R"("end_time":200)"), std::string::npos);
  EXPECT_NE(text.find(R"("break_sessions":[{"break_type":"Lunch","start_time":10,"end_time":70,"duration":60,)"
                      R"("reason":"food"},{"break_type":"Unknown","start_time":80,"end_time":90,"duration":10,)"
                      R"("reason":null}])"),
            std::string::npos);
  EXPECT_NE(text.find(R"("top_applications":[["Unknown",120],["chrome",45]],"top_websites":[["example.com",30]])"),
            std::string::npos);
  EXPECT_EQ(serialize_break_session(s.break_sessions[1]),
            R"({"break_type":"Unknown","start_time":80,"end_time":90,"duration":10,"reason":null})");
}

TEST(BreakSessionFromInterval, TakesTheCategoryOrUnknownAndTheIntervalsTimes) {
  ActivityInterval interval;
  interval.activity_type = "break";
  interval.timestamp = 1000;
  interval.interval_duration = 60;
  interval.notes = "coffee";
  EXPECT_EQ(break_session_from_interval(interval), (BreakSession{"Unknown", 1000, 1060, 60, "coffee"}));
  interval.category = "Lunch";
  interval.notes.reset();
  EXPECT_EQ(break_session_from_interval(interval), (BreakSession{"Lunch", 1000, 1060, 60, std::nullopt}));
}

}  // namespace
}  // namespace velkorin
