// The sync diagnostics reports through the dispatcher, against a real store
// and the stand-in service.
#include "support/sync_fixture.hpp"

#include "core/commands/sync_commands.hpp"
#include "core/store/sync_queries.hpp"
#include "support/command_harness.hpp"

#include <gmock/gmock.h>

namespace velkorin::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kRule = std::string(42, '=') + "\n\n";

class SyncDiagnosticsTest : public SyncTest {
protected:
  void SetUp() override {
    SyncTest::SetUp();
    commands::attach_sync_commands(registry, *hub);
  }
  nlohmann::json value(std::string name) {
    return command_value(dispatcher, std::move(name), nlohmann::json::object());
  }
  std::string text(std::string name) { return value(std::move(name)).get<std::string>(); }

  std::unique_ptr<sync::SyncHub> hub = make_hub();
  FakeAppHandle app;
  commands::CommandRegistry registry;
  WorkerPool pool;
  commands::Dispatcher dispatcher{registry, state, app, pool};
};

TEST_F(SyncDiagnosticsTest, UserContextAndMemoryStatus) {
  auto user = store_user(42, 7);
  user.email = "demo@velkorin.example";
  state.user_state.set(user);
  EXPECT_EQ(text("debug_user_context"), "👤 USER CONTEXT DEBUG\n" + kRule +
                                            "✅ User logged in:\n   - ID: 42\n   - Email: demo@velkorin.example\n"
                                            "   - Org ID: 7\n");
  state.user_state.clear();
  EXPECT_EQ(text("debug_user_context"), "👤 USER CONTEXT DEBUG\n" + kRule +
                                            "❌ No user logged in!\n"
                                            "This will cause sync failures because org_id is required.\n");

  const std::string folder = hub->folder_text();
  const auto status = [&](const std::string& last) {
    return fmt::format(
        "🔍 Sync Memory Status (PRODUCTION):\n- Environment: PRODUCTION\n- Data directory: {}\n- Pending syncs: 0\n"
        "- Auto-sync active: false\n- Last sync: {}\n- Storage backend: SQLite",
        folder, last);
  };
  EXPECT_EQ(text("get_sync_memory_status"), status("never"));
  hub->LAST_SYNC_TIME = 1'767'258'000;
  EXPECT_EQ(text("get_sync_memory_status"), status("2026-01-01 09:00:00"));
  hub->LAST_SYNC_TIME = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(text("get_sync_memory_status"), status("unknown"));
}

TEST_F(SyncDiagnosticsTest, TokenStatusNamesEachSourceWithLengthsAndTimesOnly) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  const auto valid = standin::make_token("demo@velkorin.example", 4'000'000'000);
  EXPECT_EQ(text("debug_token_status"),
            fmt::format("✅ Keyring token found (length: {})\n✅ Token is valid (expires in {} seconds)\n"
                        "❌ No environment token\n\n✅ Main get_access_token() successful",
                        valid.size(), 4'000'000'000 - now));

  const auto expired = standin::make_token("demo@velkorin.example", 1);
  credentials.set(auth::kCredentialService, "access_token", expired);
  env.set("ACCESS_TOKEN", "a.b.c");
  const auto report = text("debug_token_status");
  EXPECT_EQ(report,
            fmt::format("✅ Keyring token found (length: {})\n⚠️  Token is EXPIRED (expired {} seconds ago)\n"
                        "✅ Environment token found (length: 5)\n\n✅ Main get_access_token() successful",
                        expired.size(), now - 1));
  EXPECT_THAT(report, Not(HasSubstr(expired)));

  credentials.remove(auth::kCredentialService, "access_token");
  env.unset("ACCESS_TOKEN");
  EXPECT_THAT(text("debug_token_status"),
              ::testing::AllOf(::testing::StartsWith("❌ Keyring token error: "),
                               ::testing::EndsWith("❌ No environment token\n\n❌ Main get_access_token() failed: "
                                                   "Valid JWT access token not found. Please log in again.")));
}

TEST_F(SyncDiagnosticsTest, TimestampsReport) {
  const std::string head = "🔍 SYNC TIMESTAMP DEBUG\n" + kRule + "👤 Current user_id: 42\n\n";
  const std::string now = "\n⏰ Current timestamp: 1767258000\n⏰ Current date: 2026-01-01T09:00:00+00:00\n";
  const std::string tail = "\n📋 In-memory queues: removed (DB is source of truth)\n";
  EXPECT_EQ(text("debug_sync_timestamps"), head + "📅 No previous sync found (timestamp = 0)\n" + now +
                                               "\n📊 Unsynced intervals in DB: 0\n📊 Unsynced browser events in DB: 0\n" +
                                               tail);

  // Rows without a session and rows older than the last sync count too; the
  // newest three are listed.
  add_interval("a", kSession1, 1'767'250'000);
  add_interval("b", "", 1'767'250'060);
  add_interval("c", kSession1, 1'767'250'120);
  add_interval("d", kSession2, 1'767'250'180);
  add_interval("other", kSession2, 1'767'250'240, "43");
  add_browser_event("e", kSession1, 1'767'250'000);
  ASSERT_TRUE(db::set_last_sync_timestamp(slot, state.user_state, "42", 0));
  EXPECT_EQ(text("debug_sync_timestamps"),
            head + "📅 Last sync timestamp: 0\n📅 Last sync date: 1970-01-01T00:00:00+00:00\n" + now +
                "\n📊 Unsynced intervals in DB: 4\n📊 Unsynced browser events in DB: 1\n"
                "\n📋 Latest 3 unsynced intervals:\n"
                "  1. 1767250180 - 2026-01-01T06:49:40+00:00 (code)\n"
                "  2. 1767250120 - 2026-01-01T06:48:40+00:00 (code)\n"
                "  3. 1767250060 - 2026-01-01T06:47:40+00:00 (code)\n" +
                tail);

  state.user_state.clear();
  EXPECT_THAT(text("debug_sync_timestamps"), HasSubstr("👤 Current user_id: \n\n"));
}

TEST_F(SyncDiagnosticsTest, ForceSyncDebug) {
  const std::string head =
      "🚀 FORCE SYNC DEBUG\n" + kRule + "🔍 Checking preconditions...\n✅ User context available (user_id: 42)\n";
  EXPECT_EQ(text("force_sync_now_debug"),
            head + "✅ Found 0 unsynced intervals, 0 unsynced browser events\n⚠️ No data to sync\n");

  // Rows without a session are not counted.
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("loose", "", 1'767'250'000);
  EXPECT_EQ(value("force_sync_now_debug"), (nlohmann::json{{"failed", "Sync service not initialized"}}));
  hub->init_sync_service(app);
  EXPECT_EQ(text("force_sync_now_debug"), head +
                                              "✅ Found 1 unsynced intervals, 0 unsynced browser events\n"
                                              "\n🚀 Attempting sync...\n✅ Sync successful: Sync completed\n");
  EXPECT_EQ(uploads.interval_ids(), std::vector<std::string>{"i1"});

  state.user_state.clear();
  EXPECT_EQ(value("force_sync_now_debug"), (nlohmann::json{{"failed", "Cannot sync without user context"}}));
}

TEST_F(SyncDiagnosticsTest, PayloadPreviewSendsAndChangesNothing) {
  const std::string head = "🔍 SYNC PAYLOAD DEBUG\n" + kRule + "🔐 Authentication Check:\n";
  const std::string token_line = fmt::format("✅ Access token found (length: {})\n",
                                             credentials.get(auth::kCredentialService, "access_token")->size());
  const std::string user_line = "\n👤 User: 42 | Org: 7 | Email: \n\n📊 Data from DB:\n";
  const std::string url = fmt::format("\n🌐 API URL: {}/api/v1/logs/bulk-upload/desktop-activity\n", standin.base_url());

  EXPECT_EQ(
      text("debug_sync_payload"),
      head + token_line + user_line +
          "✅ Read 0 unsynced intervals, 0 unsynced browser events (since ts 0)\n⚠️ No unsynced data found\n");

  // Browser events alone form no session: no sample follows.
  add_browser_event("e1", kSession2, 1'767'250'000);
  EXPECT_EQ(text("debug_sync_payload"), head + token_line + user_line +
                                            "✅ Read 0 unsynced intervals, 1 unsynced browser events (since ts 0)\n"
                                            "\n📋 Found 0 unique sessions:\n" +
                                            url);

  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession1, 1'767'250'060);
  add_interval("i3", kSession2, 1'767'250'000);
  const std::string report = text("debug_sync_payload");
  EXPECT_THAT(report, HasSubstr("✅ Read 3 unsynced intervals, 1 unsynced browser events (since ts 0)\n"
                                "\n📋 Found 2 unique sessions:\n"
                                "  Session 20260101...: 2 intervals\n"
                                "  Session 20260101...: 1 intervals\n"
                                "\n📋 Sample session summary (20260101...):\n"
                                "✅ Session ID: 20260101_090000_0001_aaaaaaaa\n"
                                "✅ User ID: Some(42)\n✅ Org ID: 7\n✅ Total Duration: 120s\n"
                                "✅ Intervals Count: 2\n\n✅ JSON serialization OK ("));
  EXPECT_THAT(report, HasSubstr("KB)\n📄 JSON preview:\n{"));
  EXPECT_TRUE(report.ends_with(url));
  const auto preview_start = report.find("📄 JSON preview:\n") + std::string("📄 JSON preview:\n").size();
  EXPECT_EQ(report.find('\n', preview_start) - preview_start, 300u);
  EXPECT_THAT(report, Not(HasSubstr(*credentials.get(auth::kCredentialService, "access_token"))));
  EXPECT_TRUE(uploads.interval_ids().empty());

  // Nothing was marked: the next pass still sends every row.
  EXPECT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.interval_ids().size(), 3u);

  state.user_state.clear();
  EXPECT_EQ(text("debug_sync_payload"), head + token_line + "\n❌ No user context\n");
  credentials.remove(auth::kCredentialService, "access_token");
  state.user_state.set(store_user(42, 7));
  EXPECT_THAT(text("debug_sync_payload"), HasSubstr("🔐 Authentication Check:\n❌ No access token: "));
}

TEST_F(SyncDiagnosticsTest, ActualApiCallMarksWhatTheServiceAcceptedAsAPassDoes) {
  const std::string head = "🌐 ACTUAL API CALL TEST (SESSION-GROUPED)\n" + kRule;
  add_interval("i1", kSession1, 1'767'250'000);
  add_browser_event("e1", kSession1, 1'767'250'000);
  add_interval("i2", kSession2, 1'767'250'000);
  uploads.script(kSession2, {.status = 500, .body = "broken", .times = -1});

  const auto before = clock.now();
  const std::string report = text("test_actual_api_call");
  EXPECT_THAT(report, HasSubstr("📊 Read 2 intervals, 1 events from DB\n"
                                "\n🔍 SESSION GROUPING ANALYSIS:\n📋 Found 2 unique sessions to test:\n"
                                "  1. Session 20260101...: 1 intervals, 1 events\n"
                                "  2. Session 20260101...: 1 intervals, 0 events\n"));
  EXPECT_THAT(report, HasSubstr("\n📤 Session 2 (20260101...) - Testing 1 intervals, 0 events:\n"));
  EXPECT_THAT(report, HasSubstr("  📡 Response Status: 500 Internal Server Error\n  📄 Response: broken\n"
                                "  ❌ Session upload failed\n"));
  EXPECT_TRUE(
      report.ends_with("\n📊 FINAL RESULTS:\n  ✅ Successful sessions: 1\n  ❌ Failed sessions: 1\n"
                       "  📈 Total intervals processed: 1\n  🌐 Total events processed: 1\n"
                       "\n⚠️ PARTIAL SUCCESS - Some sessions failed.\n"))
      << report;
  // One pause, between the two requests only.
  EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(500));

  // The accepted session is marked as a pass marks it: a second run and the
  // next pass send only the refused one, and the service never gets a row twice.
  EXPECT_EQ(rows("SELECT id FROM activity_intervals WHERE synced_to_server = 1"), std::vector<std::string>{"i1"});
  EXPECT_EQ(rows("SELECT id FROM browser_events WHERE synced_to_server = 1"), std::vector<std::string>{"e1"});
  uploads.clear_scripts();
  EXPECT_THAT(text("test_actual_api_call"), HasSubstr("📊 Read 1 intervals, 0 events from DB\n"));
  EXPECT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.interval_ids(), (std::vector<std::string>{"i1", "i2"}));
  EXPECT_TRUE(uploads.repeated_interval_ids().empty());

  // A hung service is given up at the upload's time-out, as in a pass.
  add_interval("i3", kSession1, 1'767'250'100);
  uploads.script("*", {.hang = true, .times = 1});
  EXPECT_THAT(text("test_actual_api_call"), HasSubstr("  ❌ API call failed: "));
  EXPECT_EQ(rows("SELECT id FROM activity_intervals WHERE synced_to_server = 0"), std::vector<std::string>{"i3"});

  state.user_state.clear();
  EXPECT_EQ(
      text("test_actual_api_call"),
      head +
          fmt::format("✅ Got access token ({})\n", credentials.get(auth::kCredentialService, "access_token")->size()) +
          "❌ No user logged in — cannot test sync\n");
}

TEST_F(SyncDiagnosticsTest, ApiConnectionReportsARejectedUploadAsSuccess) {
  state.user_state.clear();
  uploads.script("*", {.status = 401, .body = "no entry", .times = 1});
  const std::string report = text("test_api_connection");
  EXPECT_EQ(report,
            fmt::format("✅ Got token (length: {})\n\n🔍 Testing sync endpoint with a made-up test session\nURL: {}{}\n"
                        "User ID: 0 (no real user)\nDevice: test-host\n\n📦 Test payload includes 1 intervals and 1 "
                        "browser events, not real activity: their ids and the session's start with "
                        "\"connection-test-\" and their user is 0\n"
                        "\n\nResponse status: 401 Unauthorized\nResponse body: no entry\n",
                        credentials.get(auth::kCredentialService, "access_token")->size(), standin.base_url(),
                        standin::kDesktopActivityPath));
  uploads.clear_scripts();
  EXPECT_THAT(text("test_api_connection"), HasSubstr("Response status: 201 Created"));
  ASSERT_EQ(uploads.accepted().size(), 1u);
  const auto sent = uploads.accepted()[0];
  EXPECT_EQ(sent["intervals"][0]["user_id"], 0);
  EXPECT_EQ(sent["session_summary"]["user_id"], 0);
  for (const auto& id : {sent["intervals"][0]["id"], sent["intervals"][0]["session_id"],
                         sent["browser_events"][0]["id"], sent["session_summary"]["session_id"]})
    EXPECT_TRUE(id.get<std::string>().starts_with("connection-test-")) << id;
  EXPECT_EQ(sent["intervals"][0]["application_name"], "Test Application");

  credentials.remove(auth::kCredentialService, "access_token");
  EXPECT_THAT(value("test_api_connection")["failed"].get<std::string>(), HasSubstr("Failed to get token: "));
}

}  // namespace
}  // namespace velkorin::testing
