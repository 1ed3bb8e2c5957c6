#include "core/auth/session.hpp"
#include "support/auth_fixture.hpp"

#include <fmt/format.h>

using namespace velkorin;
using namespace velkorin::auth;

namespace {

class SessionTest : public auth::testing::AuthFixture {
protected:
  void SetUp() override {
    AuthFixture::SetUp();
    ASSERT_TRUE(context.user_cache().save_user_cache({.email = "a@x.example",
                                                      .user_id = 5,
                                                      .full_name = "Ann",
                                                      .access_level = "user",
                                                      .organisation = "O",
                                                      .cached_at = 1,
                                                      .last_online_login = 1}));
  }
};

TEST_F(SessionTest, StatusFollowsTheStoredExpiryTimes) {
  store_session("a@x.example", now() + 100, now() + 1000);
  auto valid = check_auth_status(context);
  ASSERT_TRUE(valid) << valid.error();
  EXPECT_EQ(valid->expires_in, 100);
  EXPECT_EQ(valid->mode, "online");
  EXPECT_EQ(valid->user.fullName, "Ann");
  EXPECT_EQ(nlohmann::json::parse(velkorin::json::to_json_text(*valid))["message"], nullptr);

  take_internet_away();
  clock.advance(std::chrono::seconds(101));
  auto refreshable = check_auth_status(context);
  ASSERT_TRUE(refreshable) << refreshable.error();
  EXPECT_EQ(refreshable->expires_in, -1);
  EXPECT_EQ(refreshable->mode, "online") << "the service answers, though the public sites do not";
  take_service_away();
  EXPECT_EQ(check_auth_status(context)->mode, "offline");

  clock.advance(std::chrono::seconds(899));
  EXPECT_EQ(check_auth_status(context).error(), "Session expired") << "refresh expiry equal to now";
  EXPECT_TRUE(service.requests_to("/api/v1/auth/refresh/desktop").empty()) << "the status never asks the service";
}

TEST_F(SessionTest, StatusRefusals) {
  EXPECT_EQ(check_auth_status(context).error(), "Not logged in");
  ASSERT_TRUE(context.tokens().save_tokens({"not-a-jwt", "r", now() + 10, now() + 20}));
  EXPECT_EQ(check_auth_status(context).error(), "Invalid token format");
  store_session("gone@x.example", now() + 10, now() + 20);
  EXPECT_TRUE(check_auth_status(context).error().starts_with("Failed to load user: "))
      << check_auth_status(context).error();
  context.tokens().clear_tokens();
  EXPECT_EQ(check_auth_status(context).error(), "Not logged in");
}

TEST_F(SessionTest, RefreshIsSkippedWhileTheAccessTokenIsValid) {
  store_session("a@x.example", now() + 1, now() + 1000);
  auto result = refresh_desktop_tokens(context);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->expires_in, 1);
  EXPECT_TRUE(service.requests_to("/api/v1/auth/refresh/desktop").empty());
}

TEST_F(SessionTest, RefreshRenewsExpiredTokensAndStampsTheUser) {
  const auto account = standin::Account{.email = "a@x.example", .password = "pw", .user = {{"email", "a@x.example"}}};
  service.add_account(account);
  const auto issued = service.issue_tokens(account);
  ASSERT_TRUE(context.tokens().save_tokens({issued["accessToken"], issued["refreshToken"], now(), now() + 1000}));
  clock.advance(std::chrono::seconds(30));
  take_internet_away();  // the service is all a refresh needs

  auto result = refresh_desktop_tokens(context);
  ASSERT_TRUE(result) << result.error();
  const auto sent = service.requests_to("/api/v1/auth/refresh/desktop");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, fmt::format(R"({{"refreshToken":"{}"}})", issued["refreshToken"].get<std::string>()));
  EXPECT_EQ(result->expires_in, 3600);
  EXPECT_NE(result->refresh_token, issued["refreshToken"]);
  EXPECT_EQ(context.tokens().load_tokens()->refresh_token, result->refresh_token);
  EXPECT_EQ(context.user_cache().load_user_cache("a@x.example")->last_online_login, now());
}

TEST_F(SessionTest, RefreshFailuresLeaveTheStoreAsItWas) {
  EXPECT_EQ(refresh_desktop_tokens(context).error(), "No tokens found");
  store_session("a@x.example", now(), now() + 1000);
  const auto before = context.tokens().load_tokens().value();

  struct Case {
    standin::Script script;
    std::string error;
  } cases[] = {
      {{.status = 401, .body = R"({"message":"Invalid or expired refresh token"})"},
       R"(Token refresh failed: {"message":"Invalid or expired refresh token"})"},
      {{.status = 500, .body = ""}, "Token refresh failed: "},
      {{.status = 200, .body = "nope"}, "Failed to parse refresh response: "},
      {{.status = 200, .body = R"({"refreshToken":"r"})"}, "Missing accessToken in refresh response"},
      {{.status = 200, .body = R"({"accessToken":"a"})"}, "Missing refreshToken in refresh response"},
      {{.status = 200, .body = R"({"accessToken":"a","refreshToken":"r"})"}, "Missing accessToken expiry"},
      {{.status = 200,
        .body =
            R"({"accessToken":"","refreshToken":"r","tokenExpiry":{"accessToken":2000000000,"refreshToken":2000000001}})"},
       "Invalid refresh reply: accessToken is empty"},
      {{.status = 200,
        .body =
            R"({"accessToken":"a","refreshToken":"","tokenExpiry":{"accessToken":2000000000,"refreshToken":2000000001}})"},
       "Invalid refresh reply: refreshToken is empty"},
      {{.status = 200,
        .body =
            R"({"accessToken":"a","refreshToken":"r","tokenExpiry":{"accessToken":2000000000.0,"refreshToken":1}})"},
       "Invalid accessToken expiry in refresh reply: 2000000000.0 is not a whole number of Unix seconds"},
      {{.status = 200,
        .body = R"({"accessToken":"a","refreshToken":"r","tokenExpiry":{"accessToken":2000000000,"refreshToken":1}})"},
       "Invalid refreshToken expiry in refresh reply: 1 is out of range (Unix seconds from 946684800 to "
       "253402300799)"},
      {{.status = 200, .body = R"({"accessToken":"a","refreshToken":"r","tokenExpiry":{"accessToken":2000000000}})"},
       "Missing refreshToken expiry"},
      {{.hang = true}, "Refresh request failed: "},
  };
  for (const auto& c : cases) {
    service.script("POST", "/api/v1/auth/refresh/desktop", c.script);
    auto result = refresh_desktop_tokens(context);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    if (!c.error.ends_with(": ") || c.error == "Token refresh failed: ") {
      EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(context.tokens().load_tokens()->refresh_token, before.refresh_token);
  }

  service.clear_requests();
  take_internet_away();
  take_service_away();
  EXPECT_EQ(refresh_desktop_tokens(context).error(), "Cannot refresh tokens while offline");
  EXPECT_TRUE(service.requests_to("/api/v1/auth/refresh/desktop").empty());
}

TEST_F(SessionTest, ANewTokenWithoutEmailIsStoredThenReported) {
  store_session("a@x.example", now(), now() + 1000);
  const auto token = standin::make_token({{"exp", now() + 50}});
  service.script(
      "POST", "/api/v1/auth/refresh/desktop",
      {.status = 200,
       .body = fmt::format(
           R"({{"accessToken":"{}","refreshToken":"r2","tokenExpiry":{{"accessToken":{},"refreshToken":{}}}}})", token,
           now() + 50, now() + 500)});
  EXPECT_EQ(refresh_desktop_tokens(context).error(), "Email not found in token");
  EXPECT_EQ(context.tokens().load_tokens()->refresh_token, "r2");
}

}  // namespace
