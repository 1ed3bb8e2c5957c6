// The sign-in, session, cache and diagnostic commands as the front end calls
// them: through the dispatcher, against the stand-in service and fake storage.
#include "core/commands/auth_commands.hpp"
#include "core/commands/diagnostic_commands.hpp"
#include "core/platform/fake/fake_autostart.hpp"
#include "support/auth_fixture.hpp"
#include "support/command_harness.hpp"

#include <fstream>

using nlohmann::json;

namespace velkorin {
namespace {

class CommandsTest : public auth::testing::AuthFixture {
protected:
  void SetUp() override {
    AuthFixture::SetUp();
    commands::attach_auth_commands(h.registry, context, autostart);
    commands::attach_cache_commands(h.registry, context);
    commands::attach_diagnostic_commands(h.registry, context);
  }
  json demo_credentials() const { return {{"email", kDemo.email}, {"password", kDemo.password}}; }

  const standin::Account kDemo = standin::demo_account();
  FakeAutostart autostart;
  velkorin::testing::CommandHarness h;
};

TEST_F(CommandsTest, SignInOnlineThenOfflineCheckRefreshAndSignOut) {
  auto online = h.value("login_desktop_offline", demo_credentials());
  ASSERT_EQ(online.value("mode", ""), "online") << online.dump();
  EXPECT_EQ(online["user"]["email"], kDemo.email);
  EXPECT_EQ(creds.peek("Velkorin", "offline_access_token"), online["access_token"]);

  auto status = h.value("get_desktop_auth_status");
  EXPECT_EQ(status["access_token"], online["access_token"]);
  EXPECT_EQ(status["message"], nullptr);
  EXPECT_EQ(h.value("refresh_desktop_tokens")["expires_in"], 3600) << "still valid: nothing sent";

  clock.advance(std::chrono::seconds(3600));
  auto refreshed = h.value("refresh_desktop_tokens");
  ASSERT_TRUE(refreshed.contains("access_token")) << refreshed.dump();
  EXPECT_NE(refreshed["access_token"], online["access_token"]);
  EXPECT_EQ(refreshed["expires_in"], 3600);

  service.stop();
  auto offline = h.value("login_desktop_offline", demo_credentials());
  EXPECT_EQ(offline["mode"], "offline") << offline.dump();
  EXPECT_EQ(offline["access_token"], refreshed["access_token"]);

  EXPECT_EQ(h.value("logout_desktop"), "Logged out successfully");
  EXPECT_EQ(creds.size(), 0u);
  EXPECT_EQ(h.value("get_desktop_auth_status"), json({{"failed", "Not logged in"}}));
  EXPECT_EQ(h.value("logout_desktop"), "Logged out successfully") << "nothing stored is fine";
  EXPECT_EQ(h.value("test_force_offline_login", demo_credentials()),
            json({{"failed", "No cached session found. Please connect to internet to login."}}));
}

// A sign-in is whole or not at all: one the program could not keep leaves
// nothing in the keyring, whether its store never opened (refused before the
// service is asked, with the store's own failure) or the user's cache could
// not be written after the service said yes.
TEST_F(CommandsTest, ASignInThatCannotBeKeptLeavesTheKeyringEmpty) {
  const std::string store_failure = "SQLite error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied";
  const struct {
    const char* what;
    std::function<void()> break_it;
    std::string error_start;
    std::size_t asked;  // sign-in requests the service gets
  } cases[] = {
      // In this order: a store that never opened stays so for the run.
      {"the user cache cannot be written",
       [&] { std::filesystem::create_directories(context.folders.data() / "user_cache.db"); },
       "Failed to save user cache: ", 1},
      {"the store never opened", [&] { h.db.set_failure(store_failure); },
       "The local store could not be opened, so nothing could be recorded: " + store_failure, 0},
  };
  for (const auto& c : cases) {
    c.break_it();
    const auto asked_before = service.requests_to("/api/v1/auth/login/desktop").size();
    const auto reply = h.value("login_desktop_offline", demo_credentials());
    ASSERT_TRUE(reply.contains("failed")) << c.what << ": " << reply.dump();
    EXPECT_TRUE(reply["failed"].get<std::string>().starts_with(c.error_start)) << c.what << ": " << reply.dump();
    EXPECT_EQ(creds.size(), 0u) << c.what;
    EXPECT_EQ(h.value("get_desktop_auth_status"), json({{"failed", "Not logged in"}})) << c.what;
    EXPECT_EQ(service.requests_to("/api/v1/auth/login/desktop").size() - asked_before, c.asked) << c.what;
  }
}

TEST_F(CommandsTest, TheSignInReplyWritesNumbersInTheProgramsOwnForm) {
  auto account = kDemo;
  account.user["organisationSettings"] = {{"idleThreshold", 0.00001}, {"maxScore", 100.0}};
  service.add_account(account);
  auto reply = h.call("login_desktop_offline", demo_credentials());
  ASSERT_TRUE(reply.ok) << reply.json;
  EXPECT_NE(reply.json.find(R"("organisationSettings":{"idleThreshold":0.00001,"maxScore":100.0},)"), std::string::npos)
      << reply.json;
}

TEST_F(CommandsTest, ReachabilityCommandsAnswerRecordAndTexts) {
  EXPECT_EQ(h.value("test_network_status")["api_reachable"], true);
  EXPECT_EQ(h.value("test_is_online"), "✅ Device is online - Internet connection detected");
  EXPECT_EQ(h.value("test_api_connectivity"), "✅ API is reachable!\nResponse time: 0ms");
  service.script("GET", "/health", {.status = 500});
  EXPECT_EQ(h.value("test_api_connectivity"),
            "❌ API is not reachable\nError: API returned status: 500 Internal Server Error");
  // A network that blocks the public sites: the service answering is what counts.
  service.clear_scripts();
  take_internet_away();
  EXPECT_EQ(h.value("test_is_online"), "✅ Device is online - Internet connection detected");
  EXPECT_EQ(h.value("test_network_status")["api_reachable"], true);
  take_service_away();
  EXPECT_EQ(h.value("test_is_online"), "❌ Device is offline - No internet connection");
  EXPECT_EQ(h.value("test_network_status")["error"], "No internet connection");
  // What the browser bridge found amiss with its ports comes with the network status.
  h.state.bridge_port_warnings.set({"⚠️ Port 7878 is held by another user (uid 1001): …"});
  EXPECT_EQ(h.value("test_is_online"),
            "❌ Device is offline - No internet connection\n⚠️ Port 7878 is held by another user (uid 1001): …");
}

TEST_F(CommandsTest, NetworkStatusIsTheServiceOrElseASuccessfulAnswer) {
  context.net.network_check_url = kClosed;
  EXPECT_EQ(h.value("check_network_status"), true) << "the service answers its health check";

  // Without the service, the public site decides.
  service.script("GET", "/health", {.status = 503});
  const std::pair<int, bool> cases[] = {{200, true}, {204, true}, {404, false}, {500, false}};
  context.net.network_check_url = service.base_url() + "/";
  for (const auto& [status, online] : cases) {
    service.script("GET", "/", {.status = status});
    EXPECT_EQ(h.value("check_network_status"), online) << status;
  }
  context.net.network_check_url = kClosed;
  EXPECT_EQ(h.value("check_network_status"), false);
}

TEST_F(CommandsTest, TokenAndUserCacheSelfTests) {
  // The signed-in user's session is never the self-tests' to overwrite or clear.
  store_session(kDemo.email, now() + 3600, now() + 7200);
  const auto user_tokens = context.tokens().load_tokens().value();
  EXPECT_EQ(h.value("test_load_tokens"), json({{"failed", "❌ No tokens found in storage"}}));
  EXPECT_EQ(h.value("test_save_tokens"), "✅ Test tokens saved to Secret Service!");
  EXPECT_EQ(h.value("test_load_tokens"), "✅ Tokens loaded!\nAccess: 21\nRefresh: 22");
  EXPECT_EQ(context.tokens().load_tokens().value().access_token, user_tokens.access_token);
  EXPECT_EQ(h.value("test_clear_tokens"), "✅ All tokens cleared from Secret Service!");
  EXPECT_EQ(h.value("test_load_tokens"), json({{"failed", "❌ No tokens found in storage"}}));
  EXPECT_EQ(context.tokens().load_tokens().value().refresh_token, user_tokens.refresh_token);
  EXPECT_EQ(creds.size(), 3u);

  EXPECT_EQ(h.value("test_load_user_cache"), json({{"failed", "❌ No user cache found"}}));
  EXPECT_EQ(h.value("test_save_user_cache"), "✅ Test user cache saved!");
  EXPECT_EQ(h.value("test_save_user_cache"), "✅ Test user cache saved!");
  EXPECT_EQ(h.value("test_load_user_cache"),
            "✅ User cache loaded!\nName: Test User\nEmail: selftest@velkorin.example\nOrganisation: Test Company");
  EXPECT_EQ(h.value("test_clear_user_cache"), "✅ User cache cleared!");
  EXPECT_EQ(h.value("test_load_user_cache"), json({{"failed", "❌ No user cache found"}}));
}

TEST_F(CommandsTest, AutostartCommandsPassTheFacilitysAnswer) {
  EXPECT_EQ(h.value("is_autostart_enabled"), false);
  EXPECT_EQ(h.value("enable_autostart"), "Autostart enabled successfully");
  EXPECT_EQ(h.value("is_autostart_enabled"), true);
  EXPECT_EQ(h.value("disable_autostart"), "Autostart disabled successfully");
  autostart.failure = "Cannot write autostart entry: read-only";
  EXPECT_EQ(h.value("enable_autostart"), json({{"failed", "Cannot write autostart entry: read-only"}}));
}

TEST_F(CommandsTest, ResponseCacheCommandsPerKind) {
  for (const std::string kind : {"me", "projects", "breaks"}) {
    const json user{{"userId", 42}};
    EXPECT_EQ(h.value("get_" + kind + "_cache", user), nullptr) << kind;
    EXPECT_EQ(h.value("is_" + kind + "_cache_valid", user), false);
    const std::string data = R"({"a": [1, 2], "kind": ")" + kind + "\"}";
    EXPECT_TRUE(h.value("save_" + kind + "_cache", json{{"userId", 42}, {"jsonData", data}}).is_string());
    EXPECT_EQ(h.value("get_" + kind + "_cache", user), data) << "byte for byte";
    EXPECT_EQ(h.value("is_" + kind + "_cache_valid", user), true);
    EXPECT_TRUE(h.value("clear_" + kind + "_cache", user).is_string());
    EXPECT_EQ(h.value("get_" + kind + "_cache", user), nullptr);
  }
  EXPECT_EQ(h.value("clear_breaks_cache", json{{"userId", 7}}), "✅ Breaks cache cleared");
  EXPECT_EQ(h.value("save_me_cache", json{{"userId", 1}, {"jsonData", ""}}), "✅ /me data cached successfully");
  EXPECT_EQ(h.value("get_me_cache", json{{"userId", 1}}), "");
  EXPECT_EQ(h.value("clear_all_expired_caches"), "✅ Cleared 0 expired cache entries");
  clock.advance(std::chrono::seconds(auth::kApiCacheLifetime + 1));
  EXPECT_EQ(h.value("is_me_cache_valid", json{{"userId", 1}}), false);
  EXPECT_EQ(h.value("clear_all_expired_caches"), "✅ Cleared 1 expired cache entries");
}

TEST_F(CommandsTest, AnUnopenableCacheRejectsEveryCacheCommand) {
  const auto data_dir = Folders::rooted_at(dir.path()).data();
  std::filesystem::create_directories(data_dir / "api_cache.db");  // a folder where the file should be
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, json>>{{"get_me_cache", {{"userId", 1}}},
                                                 {"is_projects_cache_valid", {{"userId", 1}}},
                                                 {"save_breaks_cache", {{"userId", 1}, {"jsonData", "{}"}}},
                                                 {"clear_all_expired_caches", json::object()}}) {
    auto reply = h.value(name, args);
    ASSERT_TRUE(reply.contains("failed")) << name;
    EXPECT_TRUE(reply["failed"].get<std::string>().starts_with("Failed to connect to API cache database: ")) << reply;
  }
}

TEST(EnvironmentDebugReport, ShowsTokensOnlyByLength) {
  velkorin::testing::TempDir dir;
  std::filesystem::create_directories(dir / "work/.env");  // a folder counts as existing
  FakeEnv env{{"API_BASE_URL", "https://ann:s3cret@api.example:8443/v1?token=t0ken#f"},
              {"VELKORIN_FRONTEND_API_BASE_URL", "https://api.example/?key=k3y"},
              {"ACCESS_TOKEN", std::string(40, 'k')}};
  const auto report = commands::environment_debug_report(env, dir / "work");
  EXPECT_TRUE(
      report.starts_with("🔍 ENVIRONMENT VARIABLES DEBUG\n===============================\n\n"
                         "API_BASE_URL (Base URL for API requests):\n  ✅ https://api.example:8443/v1\n\n"
                         "VELKORIN_FRONTEND_API_BASE_URL (Frontend API base URL):\n  ✅ https://api.example/\n\n"))
      << report;
  for (const auto* secret : {"ann", "s3cret", "t0ken", "k3y"})
    EXPECT_EQ(report.find(secret), std::string::npos) << secret;
  EXPECT_NE(report.find("ACCESS_TOKEN (Static access token):\n  ✅ Set 40\n\n"), std::string::npos);
  EXPECT_EQ(report.find("kkkk"), std::string::npos);
  EXPECT_NE(report.find("ENABLE_NATIVE_MESSAGING (Native messaging flag):\n  ❌ Not set\n\n"), std::string::npos);
  EXPECT_TRUE(
      report.ends_with("📄 .env File Check:\n  ✅ .env exists\n  ❌ ../.env not found\n  ❌ ../../.env not found\n"))
      << report;
}

}  // namespace
}  // namespace velkorin
