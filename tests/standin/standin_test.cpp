// The stand-in service is what the client's tests and the front end's tests
// rely on, so its sign-in, refresh and scripting are checked here once.
#include "standin/standin.hpp"
#include "core/net/http_client.hpp"
#include "standin/control_routes.hpp"
#include "standin/insights.hpp"
#include "support/checkout_paths.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

using namespace velkorin;
using nlohmann::json;

namespace {

TEST(Standin, SignsInRefreshesOnceAndRefusesBadCredentials) {
  standin::Service service({.now = [] { return std::int64_t{1'800'000'000}; }});
  ASSERT_TRUE(service.start());
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  const auto demo = standin::demo_account();
  const auto login = service.base_url() + "/api/v1/auth/login/desktop";

  auto wrong = client->post_json(login, {{"email", demo.email}, {"password", "nope"}});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);

  auto ok = client->post_json(login, {{"email", demo.email}, {"password", demo.password}});
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->status, 200);
  const auto body = json::parse(ok->body);
  EXPECT_EQ(body["tokenExpiry"]["accessToken"], 1'800'003'600);
  EXPECT_EQ(body["expiresIn"], 3600);
  EXPECT_EQ(body["user"]["email"], demo.email);
  const auto access = body["accessToken"].get<std::string>();
  EXPECT_EQ(std::count(access.begin(), access.end(), '.'), 2);

  const auto refresh_url = service.base_url() + "/api/v1/auth/refresh/desktop";
  auto renewed = client->post_json(refresh_url, {{"refreshToken", body["refreshToken"]}});
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->status, 200);
  auto reused = client->post_json(refresh_url, {{"refreshToken", body["refreshToken"]}});
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->status, 401) << "refresh tokens rotate";
}

TEST(Standin, ScriptsApplyTheGivenNumberOfTimes) {
  standin::Service service;
  ASSERT_TRUE(service.start());
  service.script("GET", "/health", {.status = 503, .body = "down", .times = 1});
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  auto first = client->get(service.base_url() + "/health");
  auto second = client->get(service.base_url() + "/health");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(first->body, "down");
  EXPECT_EQ(second->status, 200);
  EXPECT_EQ(service.requests_to("/health").size(), 2u);
}

TEST(Standin, AnswersBrowserPreflightsForOtherOrigins) {
  standin::Service service;
  ASSERT_TRUE(service.start());
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  auto preflight = client->send(
      {.method = "OPTIONS",
       .url = service.base_url() + "/api/v1/auth/login/desktop",
       .headers = {{"Origin", "http://localhost:4173"}, {"Access-Control-Request-Headers", "content-type"}}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->header("Access-Control-Allow-Origin"), "http://localhost:4173");
  EXPECT_EQ(preflight->header("Access-Control-Allow-Headers"), "content-type");
  auto health = client->send({.url = service.base_url() + "/health", .headers = {{"Origin", "http://x"}}});
  EXPECT_EQ(health->header("Access-Control-Allow-Origin"), "http://x");
}

TEST(Standin, MintsTokensWithTheGivenClaims) {
  const auto token = standin::make_token("a@b.example", 42);
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(token.find('.', second + 1), std::string::npos);
  EXPECT_EQ(token.find_first_of("+/="), std::string::npos) << "base64url without padding";
}

// The page's tests load the built front end from the stand-in: its files come
// first, the service's routes still answer, and nothing outside the folder is served.
TEST(Standin, ServesAStaticFolderAheadOfTheRoutes) {
  velkorin::testing::TempDir root;
  std::filesystem::create_directories(root.path() / "site");
  std::ofstream(root.path() / "site" / "index.html") << "<p>page</p>";
  std::ofstream(root.path() / "secret.txt") << "outside";
  standin::Service service({.static_dir = (root.path() / "site").string()});
  ASSERT_TRUE(service.start());
  auto client = net::Client::create();
  ASSERT_TRUE(client);

  auto page = client->get(service.base_url() + "/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<p>page</p>");
  auto health = client->get(service.base_url() + "/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  auto outside = client->get(service.base_url() + "/%2e%2e/secret.txt");
  ASSERT_TRUE(outside);
  EXPECT_NE(outside->body, "outside");

  standin::Service second({.port = service.port()});
  EXPECT_FALSE(second.start()) << "a port in use is an error, not shared";

  standin::Service missing({.static_dir = (root.path() / "nowhere").string()});
  EXPECT_FALSE(missing.start()) << "a missing folder is an error, not an empty site";
}

// What a test in another process relies on: it scripts a route and counts the
// attempts over HTTP, and a stand-in started again on the same media folder
// keeps the files of the first one apart from its own.
TEST(Standin, ScriptedOverHttpAndMediaKeptAcrossARestart) {
  velkorin::testing::TempDir media;
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  auto upload = [&](const standin::Service& service) {
    net::Request request{.method = "POST",
                         .url = service.base_url() + "/api/v1/media/upload",
                         .headers = {{"Authorization", "Bearer " + standin::make_token("a@b.example", 4'000'000'000)}},
                         .form = {{.name = "file", .data = "bytes", .filename = "7/42/2026-03-02/a.webp"}}};
    auto reply = client->send(request);
    return reply ? reply->status : 0;
  };
  {
    standin::Service service({.media_dir = media.path().string()});
    standin::add_control_routes(service);
    ASSERT_TRUE(service.start());
    auto scripted = client->post_json(service.base_url() + "/standin/script",
                                      {{"method", "POST"}, {"path", "/api/v1/media/upload"}, {"status", 500}});
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->status, 200);
    EXPECT_EQ(upload(service), 500);
    ASSERT_TRUE(client->post_json(service.base_url() + "/standin/script",
                                  {{"method", "POST"}, {"path", "/api/v1/media/upload"}}));
    EXPECT_EQ(upload(service), 201);
    auto listed = client->get(service.base_url() + "/standin/requests");
    ASSERT_TRUE(listed);
    std::vector<std::string> files;
    const auto requests = json::parse(listed->body)["requests"];
    for (const auto& r : requests)
      if (r["path"] == "/api/v1/media/upload") files.push_back(r["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"7/42/2026-03-02/a.webp", "7/42/2026-03-02/a.webp"}));
  }
  standin::Service again({.media_dir = media.path().string()});
  ASSERT_TRUE(again.start());
  EXPECT_EQ(upload(again), 201);
  EXPECT_TRUE(std::filesystem::exists(media / "1-a.webp"));
  EXPECT_TRUE(std::filesystem::exists(media / "2-a.webp"));
}

// A file sent again under the name it was sent under (the client was stopped
// between the answer and its own mark) gets the first answer again and is
// held once, also by a stand-in started again on the same folders; every
// receipt is listed, the repeats marked.
TEST(Standin, AFileSentAgainUnderItsNameIsHeldOnceAndCountedAsARepeat) {
  velkorin::testing::TempDir media, data;
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  const auto upload = [&](const standin::Service& service, const std::string& name) {
    net::Request request{
        .method = "POST",
        .url = service.base_url() + "/api/v1/media/upload",
        .headers = {{"Authorization", "Bearer " + standin::make_token("a@b.example", 4'000'000'000)}},
        .form = {{.name = "file", .data = "RIFF " + name, .filename = name, .content_type = "image/webp"}}};
    auto reply = client->send(request);
    EXPECT_TRUE(reply && reply->status == 201) << name;
    return reply ? json::parse(reply->body, nullptr, false)["data"] : json();
  };
  // (name, id, repeat) of every receipt, in arrival order.
  const auto receipts = [&](const standin::Service& service) {
    std::vector<std::tuple<std::string, int, bool>> out;
    auto listed = client->get(service.base_url() + "/standin/media");
    EXPECT_TRUE(listed);
    const auto body = json::parse(listed->body);
    for (const auto& r : body["received"]) out.emplace_back(r["fileName"], r["id"], r["repeat"]);
    return out;
  };
  const auto stored = [&] {
    std::set<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(media.path())) names.insert(f.path().filename());
    return names;
  };
  const standin::Options options{.media_dir = media.path().string(), .data_dir = data.path().string()};
  json first;
  {
    standin::Service service(options);
    ASSERT_TRUE(service.start());
    first = upload(service, "7/42/2026-03-02/a.webp");
    EXPECT_EQ(upload(service, "7/42/2026-03-02/b.webp")["id"], 2);
    EXPECT_EQ(upload(service, "7/42/2026-03-02/a.webp"), first) << "the first answer again";
    EXPECT_EQ(receipts(service),
              (std::vector<std::tuple<std::string, int, bool>>{{"7/42/2026-03-02/a.webp", 1, false},
                                                               {"7/42/2026-03-02/b.webp", 2, false},
                                                               {"7/42/2026-03-02/a.webp", 1, true}}));
    EXPECT_EQ(service.kept().section("screenshots").size(), 2u) << "My Screenshots lists each picture once";
  }
  EXPECT_EQ(stored(), (std::set<std::string>{"1-a.webp", "2-b.webp"}));

  standin::Service again(options);
  ASSERT_TRUE(again.start());
  EXPECT_EQ(upload(again, "7/42/2026-03-02/a.webp")["id"], 1);
  EXPECT_EQ(upload(again, "7/42/2026-03-02/c.webp")["id"], 3);
  EXPECT_EQ(stored(), (std::set<std::string>{"1-a.webp", "2-b.webp", "3-c.webp"}));
  const auto listed = receipts(again);
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[3], std::make_tuple(std::string("7/42/2026-03-02/a.webp"), 1, true));
  EXPECT_EQ(again.kept().section("screenshots").size(), 3u);
}

// Before any upload the sample week runs up to today, whatever day a screen asks for.
TEST(Standin, TheSampleWeekEndsTodayBeforeAnyUploadAndFiledRequestsJoinTheList) {
  const std::int64_t noon = 1'741'521'600;  // 2025-03-09 12:00 UTC
  standin::Service service({.now = [noon] { return noon; }});
  ASSERT_TRUE(standin::add_insight_routes(service, 1001, velkorin::testing::standin_fixtures_folder()));
  ASSERT_TRUE(service.start());
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  const auto api = service.base_url() + "/api/v1";
  const auto get = [&](const std::string& path) {
    auto reply = client->get(api + path);
    EXPECT_TRUE(reply && reply->status == 200) << path;
    return reply ? json::parse(reply->body, nullptr, false) : json();
  };

  const auto timeline = get("/logs/timeline/1001?range=day&date=2025-03-09");
  ASSERT_FALSE(timeline["data"]["activityLogs"].empty());
  for (const auto& log : timeline["data"]["activityLogs"]) {
    EXPECT_EQ(log["date"], "2025-03-09");
    EXPECT_EQ(log["sample"], true);
  }
  EXPECT_EQ(timeline["data"]["activityLogs"][0]["startISO"], "2025-03-09T09:00:00Z");
  EXPECT_EQ(timeline["sampleDays"], json{"2025-03-09"});
  const auto later = get("/logs/timeline/1001?range=day&date=2025-04-09");
  EXPECT_TRUE(later["data"]["activityLogs"].empty()) << "a day after the sample week holds no sample";
  EXPECT_FALSE(later.contains("sample"));

  const auto month = get("/logs/dashboard/1001?range=month&type=user&startDate=2025-02-06&endDate=2025-03-09");
  EXPECT_EQ(month["data"]["trends"]["totalHoursTracked"].size(), 32u);
  EXPECT_EQ(month["sampleDays"].size(), 7u);
  auto backwards =
      client->get(api + "/logs/dashboard/1001?range=custom&type=user&startDate=2025-03-09&endDate=2025-03-01");
  ASSERT_TRUE(backwards);
  EXPECT_EQ(backwards->status, 400);

  const auto requests = api + "/organisation/requests-approvals";
  const json leave = {{"requestType", "leave"}, {"requestedForDate", 1'900'000'000},
                      {"requestedForHours", 8}, {"startTime", 0},
                      {"endTime", 0},           {"remark", ""}};
  auto filed = client->post_json(requests, leave);
  ASSERT_TRUE(filed);
  EXPECT_EQ(filed->status, 201);
  auto again = client->post_json(requests, leave);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 400);
  EXPECT_EQ(json::parse(again->body)["message"], "Leave on this date already exists");
  auto backwards_time = client->post_json(requests, {{"requestType", "manual"},
                                                     {"requestedForDate", 0},
                                                     {"requestedForHours", 1},
                                                     {"startTime", 10},
                                                     {"endTime", 5}});
  ASSERT_TRUE(backwards_time);
  EXPECT_EQ(backwards_time->status, 400);

  auto list = client->get(requests + "/current-user");
  ASSERT_TRUE(list);
  const auto active = json::parse(list->body)["activeRequests"];
  ASSERT_GT(active.size(), 1u);
  EXPECT_EQ(active[0]["requestedForDate"], 1'900'000'000);
  EXPECT_EQ(active[0]["approvalStatus"], "pending");
  EXPECT_FALSE(active[0].contains("sample"));
  EXPECT_EQ(active[1]["sample"], true);
}

}  // namespace
