// The stand-in's insight screens computed from what the user sent: every
// screen and range sums the same rows, the sample week answers only for the
// days before the first upload and says so.
#include "core/net/http_client.hpp"
#include "standin/activity_uploads.hpp"
#include "standin/insights.hpp"
#include "standin/profile_routes.hpp"
#include "standin/standin.hpp"
#include "support/checkout_paths.hpp"

#include "standin/own_activity.hpp"

#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velkorin {
namespace {

using nlohmann::json;

constexpr std::int64_t kDay = 1'772'409'600;  // 2026-03-02 00:00 UTC
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kNoon = kDay + 12 * kHour;  // the service's "now" in these tests

json interval(std::string id, std::int64_t stamp, std::int64_t seconds, std::string task, json extra = json::object()) {
  json i{{"id", std::move(id)},
         {"user_id", 1001},
         {"timestamp", stamp},
         {"interval_duration", seconds},
         {"active_duration", seconds - 10},
         {"project_name", "Website Relaunch"},
         {"task_name", std::move(task)},
         {"application_name", "Code"},
         {"activity_type", "productive"},
         {"productivity_score", 0.8},
         {"focus_score", 0.8}};
  i.update(extra);
  return i;
}

class StandinOwnActivity : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(standin::add_insight_routes(service, 1001, velkorin::testing::standin_fixtures_folder(), &uploads));
    standin::add_profile_routes(service);
    ASSERT_TRUE(service.start());
    auto made = net::Client::create();
    ASSERT_TRUE(made);
    client.emplace(std::move(*made));
  }

  json get(const std::string& path) {
    auto reply = client->get(service.base_url() + "/api/v1" + path);
    EXPECT_TRUE(reply && reply->status == 200) << path;
    return reply ? json::parse(reply->body, nullptr, false) : json();
  }

  int send(net::Request request, std::string token = "a.b.c") {
    request.url = service.base_url() + request.url;
    request.headers.push_back({"Authorization", "Bearer " + token});
    auto reply = client->send(request);
    return reply ? reply->status : 0;
  }

  int upload(json intervals, json breaks = json::array()) {
    return send(
        {.method = "POST",
         .url = standin::kDesktopActivityPath,
         .headers = {{"Content-Type", "application/json"}},
         .body =
             json{{"session_summary", {{"session_id", "s1"}}}, {"intervals", intervals}, {"breaks", breaks}}.dump()});
  }

  json dashboard(const std::string& range, const std::string& first, const std::string& last) {
    return get("/logs/dashboard/1001?range=" + range + "&type=user&startDate=" + first + "&endDate=" + last);
  }

  json timeline(const std::string& range, const std::string& first, const std::string& last) {
    return get(range == "day" ? "/logs/timeline/1001?range=day&date=" + first
                              : "/logs/timeline/1001?range=" + range + "&startDate=" + first + "&endDate=" + last);
  }

  // Saves the demo user's time zone as the settings screen does.
  int save_zone(const std::string& timezone) {
    return send({.method = "PATCH",
                 .url = "/api/v1/me",
                 .headers = {{"Content-Type", "application/json"}},
                 .body = json{{"employeeName", "Demo User"}, {"timezone", timezone}}.dump()},
                standin::make_token(standin::demo_account().email, kNoon + kHour));
  }

  static std::int64_t total(const json& dashboard) {
    return dashboard["data"]["overview"]["overview"]["totalTimeTracked"].get<std::int64_t>();
  }

  static std::int64_t tracked(const json& timeline) {
    std::int64_t sum = 0;
    for (const auto& log : timeline["data"]["activityLogs"])
      if (log["project"] != "Untracked Time") sum += log["session"].get<std::int64_t>();
    return sum;
  }

  standin::Service service{{.now = [] { return kNoon; }}};
  standin::ActivityUploads uploads{service};
  std::optional<net::Client> client;
};

TEST_F(StandinOwnActivity, EveryScreenSumsTheSameIntervalsOfTheDay) {
  const auto day = get("/logs/dashboard/1001?range=day&type=user&startDate=2026-03-02&endDate=2026-03-02");
  EXPECT_EQ(day["sample"], true) << "before any upload, the sample week runs up to today, marked";

  // Three closed minutes (stamped at their end) and the part-minute of the stop (stamped at its start),
  // another task after a gap, the next day's start, and someone else's interval.
  const json first = {interval("a", kDay + 9 * kHour + 60, 60, "Layout"),
                      interval("b", kDay + 9 * kHour + 120, 60, "Layout"),
                      interval("c", kDay + 9 * kHour + 180, 60, "Layout"),
                      interval("d", kDay + 9 * kHour + 180, 25, "Layout", {{"notes", "partial_interval_on_stop"}}),
                      interval("e", kDay + 10 * kHour + 60, 60, "Copy review", {{"activity_type", "distracting"}}),
                      interval("f", kDay + 24 * kHour + 60, 60, "Layout"),
                      interval("x", kDay + 9 * kHour + 60, 999, "Layout", {{"user_id", 7}})};
  ASSERT_EQ(upload(first), 201);
  ASSERT_EQ(upload(json{first[1], first[2]}), 201);  // delivered again: counted once

  const auto own_day = get("/logs/dashboard/1001?range=day&type=user&startDate=2026-03-02&endDate=2026-03-02");
  EXPECT_FALSE(own_day.contains("sample")) << "the first upload's day is the user's own";
  const auto& overview = own_day["data"]["overview"];
  EXPECT_EQ(overview["overview"]["totalTimeTracked"], 265);
  EXPECT_EQ(overview["projectContributed"], (json{{{"projectName", "Website Relaunch"}, {"totalSeconds", 265}}}));
  EXPECT_EQ(own_day["data"]["activitySummary"]["unproductiveTime"]["totalTimeTracked"], 60);

  const auto day_logs = get("/logs/timeline/1001?range=day&date=2026-03-02");
  EXPECT_EQ(tracked(day_logs), 265);
  const auto& logs = day_logs["data"]["activityLogs"];
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0]["task"], "Layout");
  EXPECT_EQ(logs[0]["startISO"], "2026-03-02T09:00:00Z");
  EXPECT_EQ(logs[0]["end"], "09:03");
  EXPECT_EQ(logs[1]["project"], "Untracked Time");
  EXPECT_EQ(logs[1]["editable"], true);
  EXPECT_EQ(logs[2]["task"], "Copy review");
  ASSERT_EQ(day_logs["data"]["timeline"].size(), 3u);
  bool lists_own_projects = false;
  for (const auto& project : day_logs["assignedProjects"]) {
    EXPECT_NE(project["projectName"], "Legacy Shop") << "an archived project is not offered";
    lists_own_projects = lists_own_projects || project["projectName"] == "Website Relaunch";
  }
  EXPECT_TRUE(lists_own_projects);

  // The week: the same day's total on its own day, the next day's minute on the next, and the day
  // before the first upload the sample week's last day, marked as the one sample day of the range.
  const auto sample_sunday = dashboard("day", "2026-03-01", "2026-03-01");
  EXPECT_EQ(sample_sunday["sampleDays"], json{"2026-03-01"});
  const auto sunday_seconds = sample_sunday["data"]["overview"]["overview"]["totalTimeTracked"].get<std::int64_t>();
  EXPECT_GT(sunday_seconds, 0);
  const auto week = dashboard("week", "2026-03-01", "2026-03-07");
  EXPECT_EQ(week["sampleDays"], json{"2026-03-01"});
  EXPECT_EQ(week["data"]["overview"]["overview"]["totalTimeTracked"], sunday_seconds + 325);
  const auto& days = week["data"]["trends"]["totalHoursTracked"];
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(days[0]["totalSeconds"], sunday_seconds);
  EXPECT_EQ(days[1], (json{{"date", "2026-03-02"}, {"day", "Mon"}, {"totalSeconds", 265}}));
  EXPECT_EQ(days[2]["totalSeconds"], 60);
  const auto week_logs = timeline("custom", "2026-03-01", "2026-03-07");
  EXPECT_EQ(tracked(week_logs), sunday_seconds + 325 + 900) << "the sample Sunday's coffee break is a log of its own";
  for (const auto& log : week_logs["data"]["activityLogs"])
    EXPECT_EQ(log.contains("sample"), log["date"] == "2026-03-01") << log.dump();
}

// The fault this guards against: a week read 7m while a range inside it read 39h, and that range's
// "working late" list named a day outside it. Every range is the sum of its days, on every route.
TEST_F(StandinOwnActivity, ASampleRangeAgreesWithEveryWiderRangeAndTheTimeline) {
  std::map<std::string, std::int64_t> by_day;
  std::int64_t week_of_days = 0;
  for (int d = 0; d < 7; ++d) {
    const auto date = standin::format_date(standin::UserZone{}.day_of(kDay - d * 86400));
    const auto day = dashboard("day", date, date);
    EXPECT_EQ(day["sampleDays"], json{date});
    by_day[date] = day["data"]["overview"]["overview"]["totalTimeTracked"].get<std::int64_t>();
    week_of_days += by_day[date];
  }
  EXPECT_EQ(dashboard("day", "2026-02-23", "2026-02-23")["data"]["overview"]["overview"]["totalTimeTracked"], 0)
      << "the sample is one week: nothing before it";
  EXPECT_FALSE(dashboard("day", "2026-02-23", "2026-02-23").contains("sample"));

  struct Range {
    const char* range;
    const char* first;
    const char* last;
  };
  for (const auto& [range, first, last] :
       {Range{"week", "2026-02-24", "2026-03-02"}, Range{"custom", "2026-02-24", "2026-03-01"},
        Range{"custom", "2026-02-26", "2026-02-27"}, Range{"month", "2026-02-01", "2026-03-02"},
        Range{"day", "2026-02-24", "2026-02-24"}}) {
    SCOPED_TRACE(std::string(range) + " " + first + ".." + last);
    std::int64_t expected = 0;
    for (const auto& [date, seconds] : by_day)
      if (date >= first && date <= last) expected += seconds;
    const auto reply = dashboard(range, first, last);
    const auto& data = reply["data"];
    EXPECT_EQ(data["overview"]["overview"]["totalTimeTracked"], expected);
    std::int64_t trend = 0, projects = 0;
    for (const auto& point : data["trends"]["totalHoursTracked"]) trend += point["totalSeconds"].get<std::int64_t>();
    for (const auto& project : data["overview"]["projectContributed"])
      projects += project["totalSeconds"].get<std::int64_t>();
    EXPECT_EQ(trend, expected);
    EXPECT_EQ(projects, expected);
    for (const auto& [list, entries] : data["performance"]["workLifeBalance"].items())
      for (const auto& entry : entries) {
        const auto date = entry["date"].get<std::string>();
        EXPECT_TRUE(date >= first && date <= last) << list << " names " << date;
      }
    for (const auto& date : reply["sampleDays"]) EXPECT_TRUE(date >= first && date <= last);
    const auto logs = timeline(range, first, last);
    std::int64_t breaks = 0;
    for (const auto& log : logs["data"]["activityLogs"])
      if (log.contains("timeType") && log["timeType"] == "break") breaks += log["session"].get<std::int64_t>();
    EXPECT_EQ(tracked(logs) - breaks, expected) << "the timeline sums the dashboard's intervals";
    EXPECT_EQ(data["overview"]["overview"]["totalBreakTime"], breaks);
  }
  EXPECT_EQ(dashboard("week", "2026-02-24", "2026-03-02")["data"]["overview"]["overview"]["totalTimeTracked"],
            week_of_days);
}

// The fault this guards against: a date was read as a UTC day whatever zone the user saved, so in
// India the minute after midnight stood under the day before, joined to that day's last run.
TEST_F(StandinOwnActivity, DaysAreTheUsersCalendarDaysInTheZoneTheySaved) {
  // India's midnight of 2026-03-04 is 18:30 UTC of 03-03: the minute 23:58-23:59 before it, a
  // stretch across it (60 s before, 40 s after) and the minute after that, all of one task.
  constexpr std::int64_t kIndianMidnight = kDay + 2 * 24 * kHour - 5 * kHour - 30 * 60;
  ASSERT_EQ(
      upload(json{interval("a", kIndianMidnight - 60, 60, "Layout"), interval("b", kIndianMidnight + 40, 100, "Layout"),
                  interval("c", kIndianMidnight + 100, 60, "Layout")}),
      201);
  EXPECT_EQ(total(dashboard("day", "2026-03-03", "2026-03-03")), 220) << "before a zone is saved: UTC days";

  for (const char* saved : {"GMT+5:30", "Asia/Kolkata", "Asia-IN-AsiaKolkata-11", ""}) {
    SCOPED_TRACE(std::string("saved zone '") + saved + "'");
    ASSERT_EQ(save_zone(saved), 200);
    EXPECT_EQ(total(dashboard("day", "2026-03-03", "2026-03-03")), 120);
    const auto next = dashboard("day", "2026-03-04", "2026-03-04");
    EXPECT_EQ(total(next), 100);
    EXPECT_EQ(next["data"]["trends"]["totalHoursTracked"][0],
              (json{{"timeISO", "2026-03-03T18:30:00Z"}, {"totalSeconds", 100}}))
        << "the day's hours begin at its own midnight";
    const auto days = dashboard("week", "2026-03-03", "2026-03-09")["data"]["trends"]["totalHoursTracked"];
    EXPECT_EQ(days[0]["totalSeconds"], 120);
    EXPECT_EQ(days[1]["totalSeconds"], 100);

    const auto logs = timeline("custom", "2026-03-03", "2026-03-04")["data"]["activityLogs"];
    ASSERT_EQ(logs.size(), 2u) << logs.dump();
    EXPECT_EQ(logs[0], (json{{"date", "2026-03-03"},
                             {"start", "23:58"},
                             {"end", "00:00"},
                             {"startISO", "2026-03-03T18:28:00Z"},
                             {"endISO", "2026-03-03T18:30:00Z"},
                             {"session", 120},
                             {"project", "Website Relaunch"},
                             {"task", "Layout"}}));
    EXPECT_EQ(logs[1]["date"], "2026-03-04");
    EXPECT_EQ(logs[1]["start"], "00:00");
    EXPECT_EQ(logs[1]["startISO"], "2026-03-03T18:30:00Z");
    EXPECT_EQ(logs[1]["session"], 100);
    EXPECT_EQ(tracked(timeline("day", "2026-03-04", "2026-03-04")), 100);
  }

  // Where the clocks go forward the day has 23 hours, and the next day's first hour is not in it.
  ASSERT_EQ(save_zone("Europe/Berlin"), 200);
  EXPECT_EQ(dashboard("day", "2026-03-29", "2026-03-29")["data"]["trends"]["totalHoursTracked"].size(), 23u);
}

TEST_F(StandinOwnActivity, ReceivedBreaksCountInTheTotalsAndShowInTheTimeline) {
  const json coffee = {{"id", "b1"},
                       {"user_id", 1001},
                       {"break_type", "Coffee"},
                       {"start_time", kDay + 9 * kHour + 120},
                       {"end_time", kDay + 9 * kHour + 152},
                       {"duration_seconds", 32}};
  const json intervals = {interval("a", kDay + 9 * kHour + 120, 120, "Layout"),
                          interval("b", kDay + 9 * kHour + 212, 60, "Layout")};
  ASSERT_EQ(upload(intervals, json{coffee}), 201);
  ASSERT_EQ(upload(json::array(), json{coffee}), 201);  // sent again: counted once

  EXPECT_EQ(dashboard("day", "2026-03-02", "2026-03-02")["data"]["overview"]["overview"]["totalBreakTime"], 32);
  const auto day = timeline("day", "2026-03-02", "2026-03-02");
  const auto& logs = day["data"]["activityLogs"];
  ASSERT_EQ(logs.size(), 3u) << logs.dump();
  EXPECT_EQ(logs[1]["project"], "Break Time");
  EXPECT_EQ(logs[1]["task"], "Coffee");
  EXPECT_EQ(logs[1]["timeType"], "break");
  EXPECT_EQ(logs[1]["session"], 32);
  EXPECT_EQ(logs[1]["startISO"], "2026-03-02T09:02:00Z");
  EXPECT_EQ(day["data"]["timeline"][1]["type"], "Break Time");
}

TEST_F(StandinOwnActivity, ScreenshotsListTheReceivedPicturesInline) {
  EXPECT_FALSE(get("/media/my/screenshots")["data"]["screenshots"].empty()) << "samples before any upload";
  ASSERT_EQ(send({.method = "POST",
                  .url = "/api/v1/media/upload",
                  .form = {{.name = "file", .data = "RIFF", .filename = "7/1001/a.webp", .content_type = "image/webp"},
                           {.name = "description", .data = "Screenshot - Code - main.cpp - project"}}}),
            201);
  const auto shots = get("/media/my/screenshots")["data"]["screenshots"];
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0]["url"], "data:image/webp;base64,UklGRg==");
  EXPECT_EQ(shots[0]["metadata"]["appName"], "Code");
  EXPECT_EQ(shots[0]["metadata"]["windowTitle"], "main.cpp - project");
  EXPECT_FALSE(shots[0].contains("sample"));
  // The samples of today give way to the user's own; those of earlier days stay, marked.
  const auto received = shots[0]["metadata"]["captureTime"].get<std::int64_t>();
  for (std::size_t i = 1; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i]["sample"], true);
    EXPECT_LT(shots[i]["metadata"]["captureTime"].get<std::int64_t>() / 86400, received / 86400);
  }
}

TEST_F(StandinOwnActivity, EachTasksTimeSpentGrowsWithWhatTheUserTrackedOnIt) {
  const auto time_spent = [&] {
    auto reply = client->send({.method = "GET",
                               .url = service.base_url() + "/api/v1/organisation/projects/currentUser",
                               .headers = {{"Authorization", "Bearer a.b.c"}}});
    EXPECT_TRUE(reply && reply->status == 200);
    std::map<std::string, std::int64_t> minutes;
    const auto body = json::parse(reply->body);
    for (const auto& project : body["projects"])
      for (const auto& task : project["tasks"]) minutes[task["taskName"]] = task["timeSpent"];
    return minutes;
  };
  EXPECT_EQ(time_spent()["Layout"], 95) << "the sample week is no one's own work";

  // Four and a half minutes on Layout (one of them delivered twice), one on Copy review, and someone else's.
  ASSERT_EQ(
      upload(
          json{interval("a", kDay + 9 * kHour + 60, 60, "Layout"), interval("b", kDay + 9 * kHour + 120, 60, "Layout"),
               interval("c", kDay + 9 * kHour + 180, 60, "Layout"), interval("d", kDay + 9 * kHour + 240, 30, "Layout"),
               interval("e", kDay + 10 * kHour + 60, 60, "Copy review"),
               interval("x", kDay + 9 * kHour + 60, 999, "Layout", {{"user_id", 7}})}),
      201);
  ASSERT_EQ(
      upload(json{interval("a", kDay + 9 * kHour + 60, 60, "Layout"), interval("f", kDay + 11 * kHour, 60, "Layout")}),
      201);
  const auto after = time_spent();
  EXPECT_EQ(after.at("Layout"), 95 + 4) << "4.5 minutes more, in whole minutes";
  EXPECT_EQ(after.at("Copy review"), 31);
  EXPECT_EQ(after.at("Invoice export"), 600) << "an untouched task keeps its time";

  auto refused = client->get(service.base_url() + "/api/v1/organisation/projects/currentUser");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
}

}  // namespace
}  // namespace velkorin
