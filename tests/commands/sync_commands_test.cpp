// The sync commands as the page reaches them through the dispatcher.
#include "support/sync_fixture.hpp"

#include "core/commands/sync_commands.hpp"
#include "support/command_harness.hpp"

#include <gmock/gmock.h>

namespace velkorin::testing {
namespace {

using ::testing::HasSubstr;

class SyncCommandsTest : public SyncTest {
protected:
  void SetUp() override {
    SyncTest::SetUp();
    commands::attach_sync_commands(registry, *hub);
  }
  nlohmann::json value(std::string name, nlohmann::json args = nlohmann::json::object()) {
    return command_value(dispatcher, std::move(name), std::move(args));
  }

  std::unique_ptr<sync::SyncHub> hub = make_hub();
  FakeAppHandle app;
  commands::CommandRegistry registry;
  WorkerPool pool;
  commands::Dispatcher dispatcher{registry, state, app, pool};
};

nlohmann::json config_json(const std::string& base) {
  return {{"api_base_url", base},       {"api_endpoint", standin::kDesktopActivityPath},
          {"sync_interval_minutes", 5}, {"batch_size", 50},
          {"max_retries", 3},           {"retry_delay_seconds", 5},
          {"cleanup_days", 30},         {"enabled", true},
          {"parallel_uploads", 1},      {"auth_method", "BearerToken"}};
}

TEST_F(SyncCommandsTest, StatsConfigurationAndOnDemandSync) {
  EXPECT_TRUE(value("get_sync_stats").is_null());
  EXPECT_EQ(value("force_sync_now"), (nlohmann::json{{"failed", "Sync service not initialized"}}));
  hub->init_sync_service(app);
  EXPECT_EQ(value("get_sync_stats")["is_online"], true);

  auto nine = config_json("http://127.0.0.1:1");
  nine.erase("auth_method");
  EXPECT_THAT(value("update_sync_config", {{"config", nine}})["failed"].get<std::string>(), HasSubstr("auth_method"));
  // An address where nothing listens: the next sync goes there and fails.
  auto eleven = config_json("http://127.0.0.1:1");
  eleven["unknown"] = 1;
  EXPECT_EQ(value("update_sync_config", {{"config", eleven}}), "Configuration updated successfully");
  add_interval("i1", kSession1, 1'767'250'000);
  EXPECT_EQ(value("force_sync_now"), (nlohmann::json{{"failed", "All 1 sessions failed to sync"}}));
  EXPECT_EQ(value("update_sync_config", {{"config", config_json(standin.base_url())}}),
            "Configuration updated successfully");
  EXPECT_EQ(value("perform_silent_sync"), "Sync completed");
  EXPECT_EQ(uploads.interval_ids(), std::vector<std::string>{"i1"});
}

TEST_F(SyncCommandsTest, IntakeResetAndTokens) {
  const nlohmann::json interval = {{"id", "page-1"},
                                   {"session_id", kSession1},
                                   {"device_id", "d"},
                                   {"timestamp", 1'767'250'000},
                                   {"local_timestamp", ""},
                                   {"utc_timestamp", ""},
                                   {"timezone", "+00:00"},
                                   {"application_name", "code"},
                                   {"window_title", "w"},
                                   {"activity_type", "productive"},
                                   {"category", "development"},
                                   {"interval_duration", 60},
                                   {"active_duration", 60},
                                   {"idle_duration", 0},
                                   {"keystrokes", 1},
                                   {"mouse_clicks", 0},
                                   {"mouse_moves", 0},
                                   {"window_switches", 0},
                                   {"focus_score", 0.5},
                                   {"productivity_score", 0.5},
                                   {"distraction_level", 0.0},
                                   {"unusual_patterns", nlohmann::json::array()},
                                   {"tags", nlohmann::json::array()}};
  EXPECT_EQ(value("store_activity_data", {{"interval", interval}}), "Activity data stored successfully");
  EXPECT_EQ(rows("SELECT user_id, org_id FROM activity_intervals WHERE id = 'page-1'"),
            std::vector<std::string>{"42|7"});
  EXPECT_EQ(value("reset_sync_state"), "✅ Sync state reset! Next sync will include all unsynced data.");
  EXPECT_EQ(value("set_access_token", {{"accessToken", "from-page"}}), "Access token set successfully");
  EXPECT_EQ(credentials.peek(auth::kCredentialService, "access_token"), "from-page");
  EXPECT_EQ(value("clear_access_token"), "Access token cleared successfully");
  EXPECT_EQ(value("start_background_auto_sync").get<std::string>().rfind("Background auto-sync started for: ", 0), 0u);
  EXPECT_EQ(value("stop_background_auto_sync"), "Background auto-sync stopped");
}

}  // namespace
}  // namespace velkorin::testing
