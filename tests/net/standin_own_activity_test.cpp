// The stand-in's insight screens computed from what the user sent: every
// screen sums the same intervals, the fixtures answer only for the days before
// the first upload and say they are samples.
#include "core/net/http_client.hpp"
#include "standin/activity_uploads.hpp"
#include "standin/insights.hpp"
#include "standin/standin.hpp"
#include "support/checkout_paths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velkorin {
namespace {

using nlohmann::json;

constexpr std::int64_t kDay = 1'772'409'600;  // 2026-03-02 00:00 UTC
constexpr std::int64_t kHour = 3600;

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

  int send(net::Request request) {
    request.url = service.base_url() + request.url;
    request.headers.push_back({"Authorization", "Bearer a.b.c"});
    auto reply = client->send(request);
    return reply ? reply->status : 0;
  }

  int upload(json intervals) {
    return send({.method = "POST",
                 .url = standin::kDesktopActivityPath,
                 .headers = {{"Content-Type", "application/json"}},
                 .body = json{{"session_summary", {{"session_id", "s1"}}}, {"intervals", intervals}}.dump()});
  }

  static std::int64_t tracked(const json& timeline) {
    std::int64_t sum = 0;
    for (const auto& log : timeline["data"]["activityLogs"])
      if (log["project"] != "Untracked Time") sum += log["session"].get<std::int64_t>();
    return sum;
  }

  standin::Service service;
  standin::ActivityUploads uploads{service};
  std::optional<net::Client> client;
};

TEST_F(StandinOwnActivity, EveryScreenSumsTheSameIntervalsOfTheDay) {
  const auto day = get("/logs/dashboard/1001?range=day&type=user&startDate=2026-03-02&endDate=2026-03-02");
  EXPECT_EQ(day["sample"], true) << "before any upload, the fixtures stand in, marked";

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

  const auto dashboard = get("/logs/dashboard/1001?range=day&type=user&startDate=2026-03-02&endDate=2026-03-02");
  EXPECT_FALSE(dashboard.contains("sample"));
  const auto& overview = dashboard["data"]["overview"];
  EXPECT_EQ(overview["overview"]["totalTimeTracked"], 265);
  EXPECT_EQ(overview["projectContributed"], (json{{{"projectName", "Website Relaunch"}, {"totalSeconds", 265}}}));
  EXPECT_EQ(dashboard["data"]["activitySummary"]["unproductiveTime"]["totalTimeTracked"], 60);

  const auto timeline = get("/logs/timeline/1001?range=day&date=2026-03-02");
  EXPECT_EQ(tracked(timeline), 265);
  const auto& logs = timeline["data"]["activityLogs"];
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0]["task"], "Layout");
  EXPECT_EQ(logs[0]["startISO"], "2026-03-02T09:00:00Z");
  EXPECT_EQ(logs[0]["end"], "09:03");
  EXPECT_EQ(logs[1]["project"], "Untracked Time");
  EXPECT_EQ(logs[1]["editable"], true);
  EXPECT_EQ(logs[2]["task"], "Copy review");
  ASSERT_EQ(timeline["data"]["timeline"].size(), 3u);
  bool lists_own_projects = false;
  for (const auto& project : timeline["assignedProjects"]) {
    EXPECT_NE(project["projectName"], "Legacy Shop") << "an archived project is not offered";
    lists_own_projects = lists_own_projects || project["projectName"] == "Website Relaunch";
  }
  EXPECT_TRUE(lists_own_projects);

  // The week: the same day's total on its own day, the next day's minute on the next.
  const auto week = get("/logs/dashboard/1001?range=week&type=user&startDate=2026-03-01&endDate=2026-03-07");
  EXPECT_EQ(week["data"]["overview"]["overview"]["totalTimeTracked"], 325);
  const auto& days = week["data"]["trends"]["totalHoursTracked"];
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(days[1], (json{{"date", "2026-03-02"}, {"day", "Mon"}, {"totalSeconds", 265}}));
  EXPECT_EQ(days[2]["totalSeconds"], 60);
  EXPECT_EQ(tracked(get("/logs/timeline/1001?range=custom&startDate=2026-03-01&endDate=2026-03-07")), 325);

  // Before the first upload's day the samples answer still, marked.
  EXPECT_EQ(get("/logs/dashboard/1001?range=day&type=user&startDate=2026-03-01&endDate=2026-03-01")["sample"], true);
  EXPECT_EQ(get("/logs/timeline/1001?range=day&date=2026-03-01")["sample"], true);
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

}  // namespace
}  // namespace velkorin
