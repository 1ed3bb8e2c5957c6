// The bulk-upload body byte for byte, and the summary built for it.
#include "core/base/log.hpp"
#include "core/model/session_sync_payload.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/sync/session_summary.hpp"
#include "support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velkorin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

ActivityIntervalData interval(std::string session, std::int64_t timestamp, std::string app, std::int64_t active,
                              double productivity) {
  ActivityIntervalData d;
  d.id = "i" + std::to_string(timestamp);
  d.session_id = std::move(session);
  d.timestamp = timestamp;
  d.application_name = std::move(app);
  d.active_duration = active;
  d.productivity_score = productivity;
  return d;
}

class SummaryTest : public ::testing::Test {
protected:
  void SetUp() override { user.set(store_user(42, 7)); }
  sync::SummaryContext context() {
    return {.user = user, .clock = clock, .zone = date::locate_zone("Asia/Kolkata"), .computer_name = "HOST"};
  }
  UserState user;
  FakeClock clock{FakeClock::SystemTime{std::chrono::seconds{1'767'258'000}}};
};

TEST(SessionSyncPayloadTest, IsWrittenByteForByte) {
  SessionSyncPayload p;
  ActivityIntervalData i;
  i.id = "i1";
  i.session_id = "s";
  i.user_id = std::nullopt;  // stored as "abc"
  i.device_id = "d";
  i.timestamp = 1;
  i.window_title = "say \"hi\"\nnow — ok";
  i.focus_score = std::numeric_limits<double>::quiet_NaN();
  i.productivity_score = 1.0;
  i.distraction_level = 0.1;
  i.unusual_patterns = {"a"};
  p.intervals.push_back(i);
  BrowserEventData e{.id = "e1",
                     .session_id = "s",
                     .timestamp = 2,
                     .event_type = "page_view",
                     .url = "u",
                     .domain = "d",
                     .page_title = "t",
                     .duration = 3,
                     .user_agent = std::nullopt,
                     .referrer = std::nullopt,
                     .viewport_width = 1,
                     .viewport_height = std::nullopt,
                     .scroll_depth = 75.0,
                     .click_count = std::nullopt,
                     .form_interactions = 0};
  p.browser_events.push_back(e);
  BreakData b{.id = "b1",
              .session_id = "s",
              .user_id = 42,
              .org_id = 0,
              .break_type = "Coffee",
              .reason = std::nullopt,
              .project_id = 9,
              .project_name = std::nullopt,
              .task_id = std::nullopt,
              .task_name = std::nullopt,
              .start_time = 10,
              .end_time = 20,
              .intended_duration_seconds = 600,
              .duration_seconds = 10,
              .was_auto_ended = false};
  p.breaks.push_back(b);
  p.session_summary.session_id = "s";
  p.session_summary.timezone = "+0530";
  p.session_summary.end_time = 5;
  p.session_summary.top_applications = {{"code", 120}};
  EXPECT_EQ(
      serialize_session_sync_payload(p),
      R"({"intervals":[{"id":"i1","session_id":"s","user_id":null,"device_id":"d","timestamp":1,"local_timestamp":"",)"
      R"("utc_timestamp":"","timezone":"","application_name":"","window_title":"say \"hi\"\nnow — ok","page_title":null,)"
      R"("url":null,"domain":null,"url_path":null,"activity_type":"","category":"","interval_duration":0,)"
      R"("active_duration":0,"idle_duration":0,"keystrokes":0,"mouse_clicks":0,"mouse_moves":0,"window_switches":0,)"
      R"("focus_score":null,"productivity_score":1.0,"distraction_level":0.1,"project_id":null,"project_name":null,)"
      R"("task_id":null,"task_name":null,"screenshot_path":null,"unusual_patterns":["a"],"tags":[],"notes":null}],)"
      R"("browser_events":[{"id":"e1","session_id":"s","timestamp":2,"event_type":"page_view","url":"u","domain":"d",)"
      R"("page_title":"t","duration":3,"user_agent":null,"referrer":null,"viewport_width":1,"viewport_height":null,)"
      R"("scroll_depth":75.0,"click_count":null,"form_interactions":0}],)"
      R"("breaks":[{"id":"b1","session_id":"s","user_id":42,"org_id":0,"break_type":"Coffee","reason":null,)"
      R"("project_id":9,"project_name":null,"task_id":null,"task_name":null,"start_time":10,"end_time":20,)"
      R"("intended_duration_seconds":600,"duration_seconds":10,"was_auto_ended":false}],)"
      R"("session_summary":{"session_id":"s","user_id":null,"org_id":0,"user_email":null,"timezone":"+0530",)"
      R"("regular_payout_rate":0.0,"overtime_payout_rate":0.0,"device_id":"","device_name":"","start_time":0,)"
      R"("end_time":5,"total_duration":0,"active_time":0,"idle_time":0,"productive_time":0,"distracting_time":0,)"
      R"("neutral_time":0,"total_keystrokes":0,"total_mouse_clicks":0,"total_mouse_moves":0,)"
      R"("total_window_switches":0,"average_focus_score":0.0,"average_productivity_score":0.0,"intervals_count":0,)"
      R"("top_applications":[["code",120]],"top_websites":[],"unusual_patterns_detected":0},"time_tracking":null})");

  p.time_tracking = TimeTrackingPayload{};
  p.time_tracking->total_project_times = {{"9", 5}, {"10", 7}};
  const auto text = serialize_session_sync_payload(p);
  EXPECT_TRUE(text.ends_with(R"("time_tracking":{"daily_project_task_times":{},"total_project_times":{"10":7,"9":5},)"
                             R"("total_task_times":{}}})"))
      << text;
}

TEST_F(SummaryTest, SumsSplitsAndRanksTheIntervals) {
  std::vector<ActivityIntervalData> list = {interval("s1", 100, "a", 60, 0.7), interval("s1", 160, "b", 60, 0.3),
                                            interval("s1", 40, "a", 60, 0.5), interval("s1", 220, "c", 60, 1.0),
                                            interval("s1", 280, "d", 60, std::nan(""))};
  for (auto& i : list) i.interval_duration = 60;
  list[0].domain = "x.org";
  list[0].unusual_patterns = {"p", "q"};
  list[2].domain = "";
  log::Capture capture;
  const auto s = sync::create_session_summary(context(), list);
  EXPECT_EQ(s.session_id, "s1");
  EXPECT_EQ(s.user_id, 42);
  EXPECT_EQ(s.org_id, 7);
  EXPECT_EQ(s.user_email, std::nullopt);  // the user has no e-mail
  EXPECT_EQ(s.timezone, "+0530");
  EXPECT_EQ(s.device_id, "HOST");
  // From the start of the first interval (closed at 40 after 60 s) to the end of the last.
  EXPECT_EQ((std::tuple{s.start_time, *s.end_time, s.total_duration}), (std::tuple{-20, 280, 300}));
  EXPECT_EQ((std::tuple{s.productive_time, s.distracting_time, s.neutral_time}), (std::tuple{120, 60, 120}));
  EXPECT_EQ(s.unusual_patterns_detected, 2);
  EXPECT_EQ(s.intervals_count, 5);
  EXPECT_THAT(s.top_applications, ElementsAre(Pair("a", 120), Pair("b", 60), Pair("c", 60), Pair("d", 60)));
  EXPECT_THAT(s.top_websites, ElementsAre(Pair("x.org", 60), Pair("", 60)));
  EXPECT_THAT(capture.lines(log::Stream::Out), ElementsAre("🔤 Creating session summary for session: s1"));
}

// The rows' own span stands while it parts from the session's counted length
// and end by no more than the two clocks' rounding; past that it holds a
// correction of the wall clock and is bounded by them.
TEST_F(SummaryTest, TheRowsSpanStandsWithinThreeSecondsOfTheSessionsLengthAndEnd) {
  std::vector<ActivityIntervalData> list = {interval("s1", 160, "a", 60, 0.5), interval("s1", 221, "a", 60, 0.5)};
  for (auto& i : list) i.interval_duration = 60;                      // the rows span 100 to 221
  using Span = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // start, end, duration
  const struct {
    const char* name;
    sync::SessionLength length;
    Span span;
  } cases[] = {
      {"a second shorter and earlier", {.seconds = 120, .ended_at = 220}, {100, 221, 121}},
      {"as long as it ran", {.seconds = 121, .ended_at = 221}, {100, 221, 121}},
      {"three seconds shorter and earlier", {.seconds = 118, .ended_at = 218}, {100, 221, 121}},
      {"four seconds shorter", {.seconds = 117, .ended_at = 221}, {104, 221, 117}},
      {"ended four seconds earlier", {.seconds = 121, .ended_at = 217}, {100, 217, 117}},
      {"longer than it ran", {.seconds = 100, .ended_at = 221}, {121, 221, 100}},
      {"past its end", {.seconds = 121, .ended_at = 200}, {100, 200, 100}},
  };
  for (const auto& c : cases) {
    const auto s = sync::create_session_summary(context(), list, c.length);
    EXPECT_EQ(Span(s.start_time, s.end_time.value(), s.total_duration), c.span) << c.name;
  }
}

TEST_F(SummaryTest, KeepsTheTenLargestApplications) {
  std::vector<ActivityIntervalData> list;
  for (int n = 0; n < 12; ++n) list.push_back(interval("s", n, "app" + std::to_string(n), n + 1, 0.5));
  const auto s = sync::create_session_summary(context(), list);
  ASSERT_EQ(s.top_applications.size(), 10u);
  EXPECT_EQ(s.top_applications.front(), (std::pair<std::string, std::int64_t>{"app11", 12}));
  EXPECT_EQ(s.top_applications.back(), (std::pair<std::string, std::int64_t>{"app2", 3}));
  EXPECT_TRUE(s.top_websites.empty());
}

TEST_F(SummaryTest, MinimalAndDefaultSummariesAndNobodySignedIn) {
  user.clear();
  log::Capture capture;
  const auto minimal = sync::create_minimal_session_summary(context(), "s", {});
  EXPECT_EQ(minimal.start_time, 1'767'258'000);
  EXPECT_EQ(minimal.end_time, 1'767'258'000);
  EXPECT_EQ((std::tuple{minimal.user_id, minimal.org_id, minimal.user_email}),
            (std::tuple{std::optional<std::int64_t>{}, 0, std::optional<std::string>{}}));
  BrowserEventData early;
  early.session_id = "s";
  early.timestamp = 50;
  BrowserEventData late = early;
  late.timestamp = 90;
  const auto spanned = sync::create_minimal_session_summary(context(), "s", {late, early});
  EXPECT_EQ((std::tuple{spanned.start_time, *spanned.end_time, spanned.total_duration}), (std::tuple{50, 90, 40}));
  const auto fallback = sync::default_session_summary(context(), "new-id");
  EXPECT_EQ((std::tuple{fallback.session_id, fallback.start_time, *fallback.end_time}), (std::tuple{"new-id", 0, 0}));
  EXPECT_THAT(capture.lines(log::Stream::Out),
              ::testing::Contains("⚠️ Warning - No user context available for session summary"));
}

TEST(SessionConsistencyTest, NamesTheFirstRecordOfAnotherSession) {
  SessionSummaryData summary;
  summary.session_id = "s";
  std::vector<ActivityIntervalData> intervals(2);
  intervals[0].session_id = "s";
  intervals[1].session_id = "t";
  std::vector<BrowserEventData> events(1);
  events[0].session_id = "u";
  EXPECT_EQ(sync::validate_session_consistency("s", intervals, events, summary).error(),
            "Interval 1 has wrong session_id: expected 's', got 't'");
  intervals[1].session_id = "s";
  EXPECT_EQ(sync::validate_session_consistency("s", intervals, events, summary).error(),
            "Browser event 0 has wrong session_id: expected 's', got 'u'");
  EXPECT_EQ(sync::validate_session_consistency("x", {}, {}, summary).error(),
            "Session summary has wrong session_id: expected 'x', got 's'");
  events[0].session_id = "s";
  EXPECT_TRUE(sync::validate_session_consistency("s", intervals, events, summary));
}

TEST(ShortIdTest, CutsAfterEightBytes) {
  EXPECT_EQ(sync::short_id(""), "N/A");
  EXPECT_EQ(sync::short_id("12345678"), "12345678");
  EXPECT_EQ(sync::short_id("20260101_090000_0001_aaaaaaaa"), "20260101...");
  EXPECT_EQ(sync::short_id("1234567é9"), "1234567...");  // never inside a character
  EXPECT_EQ(sync::utc_offset_hhmm(FakeClock::SystemTime{}, date::locate_zone("America/Los_Angeles")), "-0800");
}

}  // namespace
}  // namespace velkorin::testing
