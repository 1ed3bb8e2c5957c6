#include "core/auth/login.hpp"
#include "core/auth/reply_checks.hpp"
#include "core/base/log.hpp"
#include "core/net/http_client.hpp"
#include "support/auth_fixture.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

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
       "Invalid accessToken expiry in sign-in reply: 1.0 is not a whole number of Unix seconds"},
      {{.status = 200, .body = R"({"accessToken":"a.b.c","refreshToken":"r","tokenExpiry":{"accessToken":)"},
       "Failed to parse response: unexpected end of input at line 1, column 72"},
      {{.status = 200,
        .body = R"({"accessToken":"a.b.c","refreshToken":"r","tokenExpiry":{"accessToken":2000000000}})"},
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

// A 2xx reply the reader cannot take whole signs nobody in; its words
// ("Failed to parse response: …") are what the sign-in form recognises, and
// they quote nothing of a token the reply was cut in.
TEST_F(SignInTest, AnUnreadableReplyIsRefusedAsUnparsedAndNothingIsStored) {
  const auto token = standin::make_token(kDemo.email, now() + 100);
  const auto good = nlohmann::json{{"accessToken", token},
                                   {"refreshToken", "r"},
                                   {"tokenExpiry", {{"accessToken", now() + 100}, {"refreshToken", now() + 200}}},
                                   {"user", {{"userId", 7}, {"organisationId", 9}}}}
                        .dump();
  const std::string too_deep = std::string(200, '[') + std::string(200, ']');
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"cut inside the token", good.substr(0, good.find(token) + token.size() - 1)},
      {"trailing bytes", good + "}garbage"},
      {"a NUL", good.substr(0, 20) + std::string(1, '\0') + good.substr(20)},
      {"markup", "<!DOCTYPE html><html><body>Bad gateway</body></html>"},
      {"too deep", too_deep},
  };
  for (const auto& [name, body] : cases) {
    service.script("POST", "/api/v1/auth/login/desktop", {.status = 200, .body = body});
    log::Capture log;
    auto result = login_with_offline_fallback(context, kDemo.email, kDemo.password);
    ASSERT_FALSE(result) << name;
    EXPECT_TRUE(result.error().starts_with("Failed to parse response: ")) << name << ": " << result.error();
    const auto printed = log.text(log::Stream::Out);
    EXPECT_NE(printed.find("❌ Online login failed: Failed to parse response: "), std::string::npos) << name;
    for (const auto& shown : {result.error(), printed})
      EXPECT_EQ(shown.find(token.substr(0, 16)), std::string::npos) << name << ": " << shown;
    EXPECT_EQ(creds.size(), 0u) << name;
    EXPECT_FALSE(context.user_cache().has_user_cache(kDemo.email).value()) << name;
  }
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

// `expiresIn` only tells the page how long the access token lasts (the
// tokens' expiries are `tokenExpiry`), so no value of it costs a sign-in whose
// tokens are good: one that cannot serve is logged once and seven days are taken.
TEST_F(SignInTest, AnyExpiresInSignsInAndOneThatCannotServeIsLoggedAndTakenAsSevenDays) {
  const auto token = standin::make_token("typed@x.example", now() + 100);
  constexpr std::int64_t kSevenDays = 604800;
  struct Case {
    std::string written;  // the member as the reply writes it, or nothing for an absent one
    std::int64_t expires_in;
    std::string warning;
  };
  std::vector<Case> cases{{"3.6e3", 3600, ""}, {"1", 1, ""}, {"31622400", kLongestExpiresIn, ""}};
  cases.push_back(
      {"", kSevenDays,
       "⚠️ The sign-in reply has no expiresIn: the access token's lifetime is taken as 604800 seconds"});
  for (const char* written : {"0", "-5", "-3600", "0.5", "3600.5", "-3600.5", "1e300", "99999999999999999999999",
                              "31622401", R"("soon\n✅ Tokens saved to keychain")", "null", "true", "[3600]"})
    cases.push_back({written, kSevenDays,
                     fmt::format("⚠️ expiresIn in the sign-in reply is {}, not a whole number of seconds from 1 to "
                                 "31622400: the access token's lifetime is taken as 604800 seconds",
                                 describe_value(nlohmann::json::parse(written)))});
  for (const auto& c : cases) {
    service.script("POST", "/api/v1/auth/login/desktop",
                   {.status = 200,
                    .body = fmt::format(R"({{"accessToken":"{}","refreshToken":"r","tokenExpiry":)"
                                        R"({{"accessToken":{},"refreshToken":{}}},)"
                                        R"("user":{{"userId":7,"organisationId":9,"fullName":5}}{}}})",
                                        token, now() + 100, now() + 200,
                                        c.written.empty() ? "" : R"(,"expiresIn":)" + c.written)});
    context.tokens().clear_tokens();
    log::Capture log;
    auto result = login_with_offline_fallback(context, "typed@x.example", "pw");
    ASSERT_TRUE(result) << c.written << ": " << result.error();
    EXPECT_EQ(result->mode, "online") << c.written;
    EXPECT_EQ(result->expires_in, c.expires_in) << c.written;
    std::vector<std::string> lifetime_lines;
    std::ranges::copy_if(log.lines(log::Stream::Err), std::back_inserter(lifetime_lines),
                         [](const std::string& line) { return line.contains("expiresIn"); });
    EXPECT_EQ(lifetime_lines, c.warning.empty() ? std::vector<std::string>{} : std::vector{c.warning}) << c.written;
    // The session is whole: its tokens keep the expiries the reply gave them.
    auto stored = context.tokens().load_tokens();
    ASSERT_TRUE(stored) << c.written;
    EXPECT_EQ(stored->access_token_expiry, now() + 100) << c.written;
    EXPECT_EQ(stored->refresh_token_expiry, now() + 200) << c.written;
  }
}

TEST_F(SignInTest, ReplyDefaultsFillTheProfile) {
  const auto token = standin::make_token("typed@x.example", now() + 100);
  service.script("POST", "/api/v1/auth/login/desktop",
                 {.status = 200,
                  .body = fmt::format(R"({{"accessToken":"{}","refreshToken":"r","expiresIn":3600,"tokenExpiry":)"
                                      R"({{"accessToken":{},"refreshToken":{}}},)"
                                      R"("user":{{"userId":7,"organisationId":9,"fullName":5}}}})",
                                      token, now() + 100, now() + 200)});
  auto result = login_with_offline_fallback(context, "typed@x.example", "pw");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(velkorin::json::to_json_text(result->user),
            R"({"userId":7,"employeeId":0,"fullName":"User","email":"typed@x.example","userTimezone":null,)"
            R"("accessLevel":"user","organisation":"N/A","organisationId":9,"organisationSettings":null,)"
            R"("videoRecordingSettings":null})");
  EXPECT_TRUE(context.user_cache().has_user_cache("typed@x.example").value());
}

// A reply that names no real user or no real session signs nobody in, and
// nothing of it is kept.
TEST_F(SignInTest, ARepliedUserOrSessionThatIsNotRealIsRefusedAndNothingIsStored) {
  const auto good = [&] {
    return nlohmann::json{{"accessToken", standin::make_token("odd@x.example", now() + 100)},
                          {"refreshToken", "r"},
                          {"tokenExpiry", {{"accessToken", now() + 100}, {"refreshToken", now() + 200}}},
                          {"user", {{"userId", 7}, {"employeeId", 3}, {"organisationId", 9}}}};
  };
  struct Case {
    std::function<void(nlohmann::json&)> change;
    std::string error;
  };
  std::vector<Case> cases{
      {[](auto& r) { r.erase("user"); }, "Invalid sign-in reply: user is missing"},
      {[](auto& r) { r["user"] = "7"; }, R"(Invalid sign-in reply: user is "7", not an object)"},
      {[](auto& r) { r["user"]["userId"] = "abc"; },
       R"(Invalid sign-in reply: user.userId is "abc", not a positive integer)"},
      {[](auto& r) { r["user"]["userId"] = 0; }, "Invalid sign-in reply: user.userId is 0, not a positive integer"},
      {[](auto& r) { r["user"].erase("userId"); }, "Invalid sign-in reply: user.userId is missing"},
      {[](auto& r) {
         r["user"]["organisationId"] = {{"id", 9}};
       },
       "Invalid sign-in reply: user.organisationId is an object, not a positive integer"},
      {[](auto& r) { r["user"]["organisationId"] = 9.5; },
       "Invalid sign-in reply: user.organisationId is 9.5, not a positive integer"},
      {[](auto& r) { r["user"]["employeeId"] = -7; },
       "Invalid sign-in reply: user.employeeId is -7, not a non-negative integer"},
      {[](auto& r) { r["tokenExpiry"]["accessToken"] = -1'000'000'000'000'000; },
       "Invalid accessToken expiry in sign-in reply: -1000000000000000 is out of range (Unix seconds from 946684800 "
       "to 253402300799)"},
      {[](auto& r) { r["tokenExpiry"]["refreshToken"] = 10'000'000'000'000'000'000u; },
       "Invalid refreshToken expiry in sign-in reply: 10000000000000000000 is out of range (Unix seconds from "
       "946684800 to 253402300799)"},
      {[](auto& r) { r["tokenExpiry"]["refreshToken"] = "soon\n✅ Tokens saved to keychain"; },
       R"(Invalid refreshToken expiry in sign-in reply: "soon\n✅ Tokens saved to keychain" is not a whole number )"
       "of Unix seconds"},
      {[](auto& r) { r["accessToken"] = ""; }, "Invalid sign-in reply: accessToken is empty"},
      {[](auto& r) { r["refreshToken"] = ""; }, "Invalid sign-in reply: refreshToken is empty"},
      {[&](auto& r) { r["tokenExpiry"]["refreshToken"] = now(); },
       fmt::format("Invalid refreshToken expiry in sign-in reply: {0} has already passed (now {0})", now())},
  };
  for (const auto& c : cases) {
    auto reply = good();
    c.change(reply);
    service.script("POST", "/api/v1/auth/login/desktop", {.status = 200, .body = reply.dump()});
    log::Capture log;
    auto result = login_with_offline_fallback(context, "odd@x.example", "pw");
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
    EXPECT_NE(log.text(log::Stream::Out).find("❌ Online login failed: " + c.error + "\n"), std::string::npos);
    EXPECT_EQ(creds.size(), 0u) << c.error;
    EXPECT_FALSE(context.user_cache().has_user_cache("odd@x.example").value()) << c.error;
    EXPECT_EQ(offline_login(context, "odd@x.example", "pw").error(),
              "No cached session found. Please connect to internet to login.")
        << c.error;
  }
  service.script("POST", "/api/v1/auth/login/desktop", {.status = 200, .body = good().dump()});
  ASSERT_TRUE(login_with_offline_fallback(context, "odd@x.example", "pw"));
}

// A service body is outside text: in the error and the log it is one line
// that cannot pose as one of the program's own or drive a terminal.
TEST_F(SignInTest, ServiceBodiesReachTheLogAndThePageEscaped) {
  const std::string body =
      "oops\n✅ Tokens saved to keychain\r\x1b[2J\x1b]0;title\x07" + std::string(1, '\0') + "end \xe2\x80\xae\xff";
  service.script("POST", "/api/v1/auth/login/desktop",
                 {.status = 500, .body = body, .content_type = "application/octet-stream"});
  log::Capture log;
  auto result = login_with_offline_fallback(context, "x@x.example\n✅ forged", "pw");
  ASSERT_FALSE(result);
  const std::string shown = R"(oops\n✅ Tokens saved to keychain\r\x1b[2J\x1b]0;title\x07\x00end \u202e\xff)";
  EXPECT_EQ(result.error(), "Login failed (500 Internal Server Error): " + shown);
  const auto lines = log.lines(log::Stream::Out);
  EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("✅ Tokens saved"); }), 0)
      << log.text(log::Stream::Out);
  EXPECT_NE(std::ranges::find(lines, "🔐 Starting login for: x@x.example\\n✅ forged"), lines.end());
  EXPECT_NE(std::ranges::find(lines, "❌ Online login failed: Login failed (500 Internal Server Error): " + shown),
            lines.end());

  // A 2xx body that is not JSON: the reader's words name the fault and quote
  // nothing of the body (a sign-in reply carries tokens).
  service.script("POST", "/api/v1/auth/login/desktop", {.status = 200, .body = "\xe2\x80\xae"});
  auto unreadable = login_with_offline_fallback(context, "x@x.example", "pw");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(),
            "Failed to parse response: parse error at line 1, column 1: syntax error while parsing value - invalid "
            "literal");

  // A 2xx body past the size bound, by one byte, arrived too: it is as
  // unreadable, not a network fault, and nothing of it is kept.
  service.script("POST", "/api/v1/auth/login/desktop",
                 {.status = 200, .body = std::string(net::kMaxReplyBody + 1, ' ')});
  auto oversized = login_with_offline_fallback(context, "x@x.example", "pw");
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error(),
            fmt::format("Failed to parse response: reply body larger than {} bytes", net::kMaxReplyBody));
  EXPECT_EQ(creds.size(), 0u);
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
