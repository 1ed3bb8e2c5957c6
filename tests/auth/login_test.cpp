#include "core/auth/login.hpp"
#include "auth_fixture.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

using namespace velkorin;
using namespace velkorin::auth;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

namespace {

using SignInTest = auth::testing::AuthFixture;

const auto kDemo = standin::demo_account();

TEST_F(SignInTest, OnlineSignInStoresTokensAndProfileThenWorksOfflineWithoutLeakingSecrets) {
  CaptureStdout();
  CaptureStderr();
  auto online = login_with_offline_fallback(context, kDemo.email, kDemo.password);
  ASSERT_TRUE(online) << online.error();
  EXPECT_EQ(online->mode, "online");
  EXPECT_EQ(online->message, "Login successful");
  EXPECT_EQ(online->expires_in, 3600);
  EXPECT_EQ(online->user.fullName, "Demo User");
  const auto sent = service.requests_to("/api/v1/auth/login/desktop");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"email":"demo@velkorin.example","password":"demo-password"})");

  auto stored = context.tokens().load_tokens();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->access_token, online->access_token);
  EXPECT_EQ(stored->access_token_expiry, now() + 3600);
  auto cached = context.user_cache().load_user_cache(kDemo.email);
  ASSERT_TRUE(cached);
  ASSERT_TRUE(cached->password_hash);
  EXPECT_TRUE(cached->password_hash->starts_with("$2b$12$"));
  EXPECT_EQ(cached->cached_at, now());

  service.stop();
  clock.advance(std::chrono::seconds(600));
  auto offline = login_with_offline_fallback(context, kDemo.email, kDemo.password);
  ASSERT_TRUE(offline) << offline.error();
  EXPECT_EQ(offline->mode, "offline");
  EXPECT_EQ(offline->expires_in, 3000);
  EXPECT_EQ(offline->message, "Logged in offline. Session valid for 0 days.");
  EXPECT_EQ(offline->access_token, online->access_token);
  EXPECT_EQ(velkorin::json::to_json_text(offline->user), velkorin::json::to_json_text(online->user));

  auto wrong = login_with_offline_fallback(context, kDemo.email, "guess");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "Unable to login. Please check your internet connection and try again. Error: Incorrect password.");

  const auto log = GetCapturedStdout() + GetCapturedStderr();
  for (const auto& secret :
       {kDemo.password, online->access_token, online->refresh_token, *cached->password_hash, std::string("guess")})
    EXPECT_EQ(log.find(secret), std::string::npos) << "secret in the log: " << secret;
  EXPECT_NE(log.find("🔐 Starting login for: demo@velkorin.example"), std::string::npos);
}

TEST_F(SignInTest, AnUnhealthyServiceSendsTheSignInOffline) {
  ASSERT_TRUE(login_with_offline_fallback(context, kDemo.email, kDemo.password));
  service.script("GET", "/health", {.status = 503});
  auto result = login_with_offline_fallback(context, kDemo.email, kDemo.password);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->mode, "offline");
  EXPECT_EQ(service.requests_to("/api/v1/auth/login/desktop").size(), 1u);
}

TEST_F(SignInTest, OnlineFailuresAreReportedAndNeverFallBackOffline) {
  struct Case {
    standin::Script script;
    std::string error;
  } cases[] = {
      {{.status = 401, .body = "Invalid credentials", .content_type = "text/plain"},
       "Login failed (401 Unauthorized): Invalid credentials"},
      {{.status = 500, .body = ""}, "Login failed (500 Internal Server Error): "},
      {{.status = 200, .body = "<html>"}, "Failed to parse response: "},
      {{.status = 200, .body = R"({"refreshToken":"r","tokenExpiry":{"accessToken":1,"refreshToken":2}})"},
       "Missing accessToken in response"},
      {{.status = 200, .body = R"({"accessToken":"a.b.c","tokenExpiry":{"accessToken":1,"refreshToken":2}})"},
       "Missing refreshToken in response"},
      {{.status = 200, .body = R"({"accessToken":"a.b.c","refreshToken":"r"})"}, "Missing accessToken expiry"},
      {{.status = 200,
        .body = R"({"accessToken":"a.b.c","refreshToken":"r","tokenExpiry":{"accessToken":1.0,"refreshToken":2}})"},
       "Missing accessToken expiry"},
      {{.status = 200, .body = R"({"accessToken":"a.b.c","refreshToken":"r","tokenExpiry":{"accessToken":1}})"},
       "Missing refreshToken expiry"},
      {{.hang = true}, "API request failed: "},
  };
  for (const auto& c : cases) {
    service.script("POST", "/api/v1/auth/login/desktop", c.script);
    auto result = login_with_offline_fallback(context, kDemo.email, kDemo.password);
    ASSERT_FALSE(result) << c.error;
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    if (c.error.ends_with(": ") && !c.error.starts_with("Login failed")) continue;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(creds.size(), 0u) << "nothing stored by a refused reply";
}

TEST_F(SignInTest, ARedirectNeverCarriesThePasswordAwayAndHugeErrorsAreCut) {
  standin::Service elsewhere;
  ASSERT_TRUE(elsewhere.start());
  service.route("POST", "/api/v1/auth/login/desktop", [&](const standin::RecordedRequest&) {
    return standin::Reply{.status = 307,
                          .headers = {{"Location", elsewhere.base_url() + "/api/v1/auth/login/desktop"}}};
  });
  CaptureStdout();
  auto redirected = login_with_offline_fallback(context, kDemo.email, kDemo.password);
  GetCapturedStdout();
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error(), "Login failed (307 Temporary Redirect): ");
  EXPECT_TRUE(elsewhere.requests().empty());

  service.script("POST", "/api/v1/auth/login/desktop",
                 {.status = 502, .body = std::string(16 << 20, 'x'), .content_type = "application/octet-stream"});
  CaptureStdout();
  auto failed = login_with_offline_fallback(context, kDemo.email, kDemo.password);
  const auto log = GetCapturedStdout();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            fmt::format("Login failed (502 Bad Gateway): {}… ({} bytes)", std::string(512, 'x'), net::kMaxReplyBody));
  EXPECT_LT(log.size(), 4096u);
}

TEST_F(SignInTest, ReplyDefaultsFillTheProfileAndExpiresIn) {
  const auto token = standin::make_token("typed@x.example", now() + 100);
  struct Case {
    std::string extra;
    std::int64_t expires_in;
  } cases[] = {{"", 604800}, {R"(,"expiresIn":3600.5)", 604800}, {R"(,"expiresIn":-5)", -5}};
  for (const auto& c : cases) {
    service.script(
        "POST", "/api/v1/auth/login/desktop",
        {.status = 200,
         .body = fmt::format(
             R"({{"accessToken":"{}","refreshToken":"r","tokenExpiry":{{"accessToken":{},"refreshToken":{}}}{}}})",
             token, now() + 100, now() + 200, c.extra)});
    auto result = login_with_offline_fallback(context, "typed@x.example", "pw");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->expires_in, c.expires_in) << c.extra;
  }
  auto result = login_with_offline_fallback(context, "typed@x.example", "pw");
  EXPECT_EQ(velkorin::json::to_json_text(result->user),
            R"({"userId":0,"employeeId":0,"fullName":"User","email":"typed@x.example","userTimezone":null,)"
            R"("accessLevel":"user","organisation":"N/A","organisationId":0,"organisationSettings":null,)"
            R"("videoRecordingSettings":null})");
  EXPECT_TRUE(context.user_cache().has_user_cache("typed@x.example").value());
}

TEST_F(SignInTest, OfflineSignInRefusals) {
  take_internet_away();
  service.script("GET", "/health", {.status = 503});
  const std::string wrap = "Unable to login. Please check your internet connection and try again. Error: ";

  EXPECT_EQ(login_with_offline_fallback(context, kDemo.email, kDemo.password).error(),
            wrap + "No cached session found. Please connect to internet to login.");

  // A has signed in online; B's profile is cached too, but the tokens are A's.
  service.clear_scripts();
  auto other = kDemo;
  other.email = "b@velkorin.example";
  other.password = "b-password";
  other.user["email"] = other.email;
  service.add_account(other);
  ASSERT_TRUE(login_with_offline_fallback(context, other.email, other.password));
  ASSERT_TRUE(login_with_offline_fallback(context, kDemo.email, kDemo.password));
  service.script("GET", "/health", {.status = 503});
  EXPECT_EQ(offline_login(context, other.email, other.password).error(),
            "No cached session found. Please connect to internet to login.");
  EXPECT_EQ(offline_login(context, "DEMO@velkorin.example", kDemo.password).error(),
            "No cached profile found for DEMO@velkorin.example. Please connect to internet to login.");

  clock.advance(std::chrono::seconds(3600));
  EXPECT_EQ(offline_login(context, kDemo.email, kDemo.password).error(),
            "Session expired. Please connect to internet to refresh your session.");

  auto row = context.user_cache().load_user_cache(kDemo.email).value();
  row.password_hash = "$2b$12$not-a-real-hash";
  ASSERT_TRUE(context.user_cache().save_user_cache(row));
  EXPECT_TRUE(offline_login(context, kDemo.email, kDemo.password).error().starts_with("Password verification error: "));
  row.password_hash.reset();
  ASSERT_TRUE(context.user_cache().save_user_cache(row));
  EXPECT_EQ(offline_login(context, kDemo.email, kDemo.password).error(),
            "Your offline session needs to be refreshed. Please connect to the internet and log in once to continue.");
}

TEST_F(SignInTest, OfflineValidityIsCountedInWholeDays) {
  ASSERT_TRUE(login_with_offline_fallback(context, kDemo.email, kDemo.password));
  service.script("GET", "/health", {.status = 503});
  for (const auto& [left, days] : {std::pair{90000, 1}, std::pair{86399, 0}}) {
    const auto stored = context.tokens().load_tokens().value();
    ASSERT_TRUE(context.tokens().save_tokens(
        {stored.access_token, stored.refresh_token, now() + left, stored.refresh_token_expiry}));
    auto result = offline_login(context, kDemo.email, kDemo.password);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->message, fmt::format("Logged in offline. Session valid for {} days.", days));
  }
}

}  // namespace
