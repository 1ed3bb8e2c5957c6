// The stand-in keeps what it received and what the user saved in its data
// folder: a stand-in started again there answers every screen as before, and
// the recovery routes answer for its accounts with a code on its own output.
#include "core/net/http_client.hpp"
#include "standin/activity_uploads.hpp"
#include "standin/control_routes.hpp"
#include "standin/insights.hpp"
#include "standin/profile_routes.hpp"
#include "standin/standin.hpp"
#include "support/checkout_paths.hpp"
#include "support/temp_dir.hpp"

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velkorin::kept_test {
namespace {

using nlohmann::json;

constexpr std::int64_t kDay = 1'772'409'600;  // 2026-03-02 00:00 UTC
constexpr std::int64_t kNoon = kDay + 12 * 3600;

// The stand-in as its program puts it together, on the data folder given.
struct Standin {
  explicit Standin(const std::filesystem::path& data) : service({.now = [] { return kNoon; }, .data_dir = data}) {
    standin::add_profile_routes(service);
    EXPECT_TRUE(standin::add_insight_routes(service, 1001, velkorin::testing::standin_fixtures_folder(), &uploads));
    standin::add_control_routes(service);
    EXPECT_TRUE(service.start());
  }

  standin::Service service;
  standin::ActivityUploads uploads{service};
};

class StandinKept : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = net::Client::create();
    ASSERT_TRUE(made);
    client.emplace(std::move(*made));
  }

  std::pair<int, json> call(const Standin& to, std::string method, const std::string& path, json body = nullptr) {
    net::Request request{.method = std::move(method), .url = to.service.base_url() + path};
    request.headers.push_back(
        {"Authorization", "Bearer " + standin::make_token("demo@velkorin.example", kNoon + 3600)});
    if (!body.is_null()) {
      request.headers.push_back({"Content-Type", "application/json"});
      request.body = body.dump();
    }
    auto reply = client->send(request);
    if (!reply) return {0, json()};
    return {reply->status, json::parse(reply->body, nullptr, false)};
  }

  json get(const Standin& to, const std::string& path) { return call(to, "GET", path).second; }

  // What the four screens of the demo show, as the service answers them.
  json screens(const Standin& to) {
    return {{"analytics",
             get(to, "/api/v1/logs/dashboard/1001?range=week&type=user&startDate=2026-02-24&endDate=2026-03-02")},
            {"edit_time", get(to, "/api/v1/logs/timeline/1001?range=day&date=2026-03-02")},
            {"requests", get(to, "/api/v1/organisation/requests-approvals/current-user")},
            {"settings", get(to, "/api/v1/me")},
            {"screenshots", get(to, "/api/v1/media/my/screenshots")}};
  }

  velkorin::testing::TempDir data;
  std::optional<net::Client> client;
};

json interval(std::string id, std::int64_t end, std::int64_t seconds) {
  return {{"id", std::move(id)},
          {"user_id", 1001},
          {"timestamp", end},
          {"interval_duration", seconds},
          {"active_duration", seconds},
          {"project_name", "Website Relaunch"},
          {"task_name", "Layout"},
          {"application_name", "Code"},
          {"activity_type", "productive"}};
}

TEST_F(StandinKept, AStandinStartedAgainAnswersAsBeforeAndAFreshOneForgets) {
  json before;
  std::string refresh_token;
  {
    Standin first(data.path());
    const json day = {
        {"session_summary", {{"session_id", "s1"}}},
        {"intervals", {interval("a", kDay + 9 * 3600 + 600, 600), interval("b", kDay + 9 * 3600 + 1200, 600)}},
        {"breaks",
         {{{"id", "7"},
           {"user_id", 1001},
           {"break_type", "Coffee"},
           {"start_time", kDay + 9 * 3600 + 1200},
           {"duration_seconds", 32}}}}};
    ASSERT_EQ(call(first, "POST", standin::kDesktopActivityPath, day).first, 201);
    net::Request picture{
        .method = "POST",
        .url = first.service.base_url() + "/api/v1/media/upload",
        .headers = {{"Authorization", "Bearer a.b.c"}},
        .form = {{.name = "file", .data = "RIFF", .filename = "3001/1001/a.webp", .content_type = "image/webp"},
                 {.name = "description", .data = "Screenshot - Code - main.cpp"}}};
    ASSERT_TRUE(client->send(picture));
    for (const auto& remark : {"First", "Second"})
      ASSERT_EQ(call(first, "POST", "/api/v1/organisation/requests-approvals",
                     {{"requestType", "manual"},
                      {"requestedForDate", kDay},
                      {"requestedForHours", 0.25},
                      {"startTime", kDay + 8 * 3600},
                      {"endTime", kDay + 8 * 3600 + 900},
                      {"remark", remark}})
                    .first,
                201);
    ASSERT_EQ(call(first, "PATCH", "/api/v1/me", {{"timezone", "GMT+5:30"}}).first, 200);
    refresh_token = first.service.issue_tokens(standin::demo_account())["refreshToken"];
    before = screens(first);
  }
  ASSERT_FALSE(before["screenshots"]["data"]["screenshots"].empty());
  EXPECT_EQ(before["settings"]["timezone"], "GMT+5:30");
  EXPECT_EQ(before["analytics"]["data"]["overview"]["overview"]["totalBreakTime"].get<int>() % 900, 32)
      << "the day's break beside the sample week's";

  {
    Standin again(data.path());
    EXPECT_EQ(screens(again), before) << "every screen as before the restart";
    const auto activity = get(again, "/standin/desktop-activity");
    ASSERT_EQ(activity["sessions"].size(), 1u);
    // An interval sent again after the restart is still known: taken as done, not stored twice.
    ASSERT_EQ(
        call(again, "POST", standin::kDesktopActivityPath,
             {{"session_summary", {{"session_id", "s1"}}}, {"intervals", {interval("a", kDay + 9 * 3600 + 600, 600)}}})
            .first,
        201);
    EXPECT_EQ(again.uploads.repeated_interval_ids(), std::vector<std::string>{"a"});
    EXPECT_EQ(again.uploads.interval_ids(), (std::vector<std::string>{"a", "b"}));
    // A sign-in it issued still refreshes, as a restored sign-in of the program needs, and the
    // user it names keeps the time zone the user saved.
    const auto refreshed = call(again, "POST", "/api/v1/auth/refresh/desktop", {{"refreshToken", refresh_token}});
    EXPECT_EQ(refreshed.first, 200);
    EXPECT_EQ(refreshed.second["user"]["userTimezone"], "GMT+5:30");
    // Scripted failures are the running service's own: they apply as before.
    again.service.script("GET", "/api/v1/me", {.status = 503});
    EXPECT_EQ(call(again, "GET", "/api/v1/me").first, 503);
  }

  ASSERT_TRUE(standin::KeptStore::forget(data.path()));
  Standin fresh(data.path());
  const auto requests = get(fresh, "/api/v1/organisation/requests-approvals/current-user");
  for (const auto& request : requests["activeRequests"]) EXPECT_EQ(request["sample"], true);
  EXPECT_EQ(get(fresh, "/api/v1/me")["timezone"], "GMT+0");
  EXPECT_TRUE(get(fresh, "/standin/desktop-activity")["sessions"].empty());
}

TEST_F(StandinKept, AnUnreadableStoreIsReportedAndNeverWrittenOver) {
  std::ofstream(data / "kept.json") << "{\"uploads\": [";
  standin::KeptStore kept(data.path());
  EXPECT_NE(kept.load_error(), "");
  EXPECT_FALSE(kept.put("profiles", json::object()));
  std::ifstream in(data / "kept.json");
  std::ostringstream kept_text;
  kept_text << in.rdbuf();
  EXPECT_EQ(kept_text.str(), "{\"uploads\": [");
}

TEST_F(StandinKept, ForgotPasswordSendsACodeForAKnownAccountAndTheCodeSetsANewPassword) {
  Standin standin(data.path());
  const auto sign_in = [&](const std::string& password) {
    return call(standin, "POST", "/api/v1/auth/login/desktop",
                {{"email", "demo@velkorin.example"}, {"password", password}})
        .first;
  };
  EXPECT_EQ(call(standin, "POST", "/api/v1/auth/forgot-password", {{"email", "nobody@velkorin.example"}}).first, 404);

  ::testing::internal::CaptureStdout();
  const auto [status, reply] =
      call(standin, "POST", "/api/v1/auth/forgot-password", {{"email", "demo@velkorin.example"}});
  const auto printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(reply["message"].is_string());
  std::smatch code;
  ASSERT_TRUE(std::regex_search(printed, code, std::regex("demo@velkorin\\.example: (\\d{6})"))) << printed;

  const auto reset = [&](const std::string& otp) {
    return call(standin, "POST", "/api/v1/auth/reset-password",
                {{"email", "demo@velkorin.example"}, {"otp", otp}, {"newPassword", "a-new-password"}});
  };
  const auto wrong = reset(code[1] == "000000" ? "111111" : "000000");
  EXPECT_EQ(wrong.first, 400);
  EXPECT_EQ(wrong.second["message"], "Invalid or expired OTP");
  const auto demo = standin::demo_account();
  EXPECT_EQ(standin.service.sign_in_line(demo), "demo@velkorin.example (password: demo-password)");
  EXPECT_EQ(reset(code[1]).first, 200);
  // The console names the built-in password only while it signs in, in this run and the next.
  EXPECT_EQ(standin.service.sign_in_line(demo), "demo@velkorin.example (its password was changed by a password reset)");
  EXPECT_EQ(Standin(data.path()).service.sign_in_line(demo).find("demo-password"), std::string::npos);
  EXPECT_EQ(reset(code[1]).first, 400) << "a code is used once";
  EXPECT_EQ(sign_in("demo-password"), 401);
  EXPECT_EQ(sign_in("a-new-password"), 200);
}

}  // namespace
}  // namespace velkorin::kept_test
