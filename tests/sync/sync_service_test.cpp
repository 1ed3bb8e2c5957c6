// The sync service: its start, the periodic and background loops on virtual
// time, on-demand syncs, the token commands, intake and reset, and the
// graceful shutdown with its final sync.
#include "support/sync_fixture.hpp"

#include "core/app/exit_sequence.hpp"

#include "core/runtime/fake_app_handle.hpp"
#include "core/store/sync_queries.hpp"
#include "core/sync/final_sync.hpp"
#include "core/sync/sync_intake.hpp"
#include "core/sync/sync_tokens.hpp"
#include "support/eventually.hpp"
#include "support/lasting.hpp"

#include <gmock/gmock.h>

#include <mutex>

namespace velkorin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

class SyncServiceTest : public SyncTest {
protected:
  std::string stats_json(sync::SyncHub& hub) { return json::to_json_text(*hub.get_sync_stats()); }
  FakeAppHandle app;
};

TEST_F(SyncServiceTest, BeforeTheServiceExistsEverySyncSaysSoAndStartUpAnnouncesIt) {
  auto hub = make_hub();
  EXPECT_EQ(hub->get_sync_stats(), std::nullopt);
  EXPECT_EQ(hub->update_sync_config(config).error(), "Sync service not initialized");
  EXPECT_EQ(hub->force_sync_now().error(), "Sync service not initialized");
  EXPECT_EQ(hub->SYNC_IN_FLIGHT.load(), 0);

  add_interval("i1", kSession1, 1'767'250'000);
  ASSERT_TRUE(db::set_last_sync_timestamp(slot, state.user_state, "42", 1));
  hub->init_sync_service(app);
  EXPECT_EQ(stats_json(*hub),
            R"({"total_intervals":1,"total_browser_events":0,"total_sessions":0,"unsynced_intervals":1,)"
            R"("unsynced_browser_events":0,"unsynced_sessions":0,"last_sync":"1970-01-01T00:00:01+00:00",)"
            R"("is_online":true,"is_syncing":false,"sync_errors":0,"next_sync_in":0})");
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].name, "sync-service-ready");
  EXPECT_EQ(hub->force_sync_now(), "Sync completed");
  EXPECT_GT(hub->LAST_SYNC_TIME.load(), 0);
  EXPECT_EQ(hub->get_sync_stats()->last_sync, "1970-01-01T00:00:01+00:00");  // on-demand syncs leave it

  sync::SyncHub broken(
      {.state = state,
       .credentials = credentials,
       .env = env,
       .folders = Folders::rooted_at(tmp.path()),
       .computer_name = "h",
       .make_client = [] { return std::expected<net::Client, std::string>(std::unexpected("no TLS")); }});
  FakeAppHandle other;
  broken.init_sync_service(other);
  EXPECT_EQ(other.events()[0].name, "sync-service-error");
  EXPECT_EQ(other.events()[0].payload_json, R"("Failed to initialize sync service: no TLS")");
  EXPECT_EQ(broken.get_sync_stats(), std::nullopt);
}

TEST_F(SyncServiceTest, ThePeriodicLoopSyncsAtOnceThenEveryIntervalAndDropsATokenTheServiceRefuses) {
  clock.set_auto_advance(false);
  credentials.remove(auth::kCredentialService, "access_token");
  add_interval("i1", kSession1, 1'767'250'000);
  log::Capture capture;
  auto hub = make_hub(true);
  hub->init_sync_service(app);
  // No token anywhere: the first turn reports it and is not syncing afterwards.
  ASSERT_TRUE(eventually([&] { return capture.text(log::Stream::Err).find("📤 Sync error:") != std::string::npos; }));
  EXPECT_THAT(capture.text(log::Stream::Err),
              HasSubstr("📤 Sync error: Valid JWT access token not found. Please log in again."));
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  EXPECT_FALSE(hub->get_sync_stats()->is_syncing);

  // A cached token the service refuses fails the turn and is dropped.
  ASSERT_TRUE(sync::set_access_token(*hub, "refused-token"));
  uploads.script("*", {.status = 401, .body = "", .times = 1});
  clock.advance(5min);
  ASSERT_TRUE(eventually([&] { return hub->get_sync_stats()->sync_errors == 1; }));
  ASSERT_TRUE(eventually([&] { return !hub->service()->auth_token->get(); }));

  // The next turn looks the stored token up again and delivers.
  credentials.set(auth::kCredentialService, "access_token",
                  standin::make_token("demo@velkorin.example", 4'000'000'000));
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  clock.advance(5min);
  ASSERT_TRUE(eventually([&] { return uploads.interval_ids().size() == 1; }));
  ASSERT_TRUE(eventually([&] { return hub->get_sync_stats()->last_sync.has_value(); }));
  EXPECT_EQ(uploads.interval_ids(), std::vector<std::string>{"i1"});
}

TEST_F(SyncServiceTest, SignedOutThePeriodicLoopsNeitherSyncNorReportAMissingToken) {
  clock.set_auto_advance(false);
  credentials.remove(auth::kCredentialService, "access_token");
  state.user_state.clear();
  log::Capture capture;
  auto hub = make_hub(true);
  hub->init_sync_service(app);
  hub->start_background_auto_sync();
  // Both loops take their first turn at once; they have taken it once both wait for their next.
  ASSERT_TRUE(eventually([&] { return clock.sleepers() >= 2; }));
  EXPECT_EQ(capture.text(log::Stream::Err), "");
  EXPECT_THAT(capture.text(log::Stream::Out), Not(HasSubstr("No valid access token")));
  EXPECT_FALSE(hub->get_sync_stats()->last_sync.has_value());
  (void)hub->stop_background_auto_sync();
}

TEST_F(SyncServiceTest, AnExpiredCachedTokenIsNotSent) {
  clock.set_auto_advance(false);
  add_interval("i1", kSession1, 1'767'250'000);
  auto hub = make_hub(true);
  // The loop caches whatever it uses; put an expired one in its place before the first turn.
  hub->init_sync_service(app);
  ASSERT_TRUE(eventually([&] { return uploads.interval_ids().size() == 1; }));
  add_interval("i2", kSession1, 1'767'250'060);
  hub->set_cached_token(standin::make_token("demo@velkorin.example", 1));
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  clock.advance(5min);
  ASSERT_TRUE(eventually([&] { return uploads.interval_ids().size() == 2; }));
  for (const auto& r : standin.requests_to(standin::kDesktopActivityPath))
    EXPECT_EQ(r.header("Authorization"), "Bearer " + *credentials.peek(auth::kCredentialService, "access_token"));
}

TEST_F(SyncServiceTest, BackgroundAutoSyncStartsOnceAndStopsAtItsNextTick) {
  clock.set_auto_advance(false);
  add_interval("i1", kSession1, 1'767'250'000);
  auto hub = make_hub();
  hub->init_sync_service(app);
  log::Capture capture;
  EXPECT_THAT(hub->start_background_auto_sync(), HasSubstr("Background auto-sync started for: "));
  EXPECT_EQ(hub->start_background_auto_sync(), "Auto-sync already running");
  ASSERT_TRUE(eventually([&] { return uploads.interval_ids().size() == 1; }));  // the first tick at once
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  EXPECT_EQ(hub->stop_background_auto_sync(), "Background auto-sync stopped");
  clock.advance(600s);
  ASSERT_TRUE(eventually(
      [&] { return capture.text(log::Stream::Out).find("🔄 Auto-sync background task stopped") != std::string::npos; }));
  EXPECT_THAT(capture.lines(log::Stream::Out), ::testing::Contains("✅ Background auto-sync completed"));
  // The ended loop is joined and dropped, and so is every later one: restarts leave nothing behind.
  EXPECT_TRUE(eventually([&] { return hub->live_threads() == 0; }));
  for (int restart = 0; restart < 3; ++restart) {
    ASSERT_THAT(hub->start_background_auto_sync(), HasSubstr("Background auto-sync started for: "));
    ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
    EXPECT_EQ(hub->live_threads(), 1u) << restart;
    hub->stop_background_auto_sync();
    clock.advance(600s);
    ASSERT_TRUE(eventually([&] { return hub->live_threads() == 0; })) << restart;
  }
}

// A restored sign-in resumes tracking, and with it the auto-sync, before start-up installs the sync service.
TEST_F(SyncServiceTest, AnAutoSyncStartedBeforeTheServiceWaitsForItsFirstPass) {
  clock.set_auto_advance(false);
  add_interval("i1", kSession1, 1'767'250'000);
  auto hub = make_hub();
  log::Capture capture;
  ASSERT_THAT(hub->start_background_auto_sync(), HasSubstr("Background auto-sync started for: "));
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  clock.advance(1s);
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  EXPECT_TRUE(uploads.interval_ids().empty());
  hub->init_sync_service(app);
  clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return uploads.interval_ids().size() == 1; }));
  ASSERT_TRUE(eventually(
      [&] { return capture.text(log::Stream::Out).find("✅ Background auto-sync completed") != std::string::npos; }));
  EXPECT_EQ(capture.text(log::Stream::Err), "") << "no pass failed for want of the service";
  // Parked for its next pass, so the advance below wakes it to see the stop (on a busy machine it
  // can still be on its way there when the pass's last line is out).
  ASSERT_TRUE(eventually([&] { return clock.sleepers() > 0; }));
  hub->stop_background_auto_sync();
  clock.advance(600s);
  EXPECT_TRUE(eventually([&] { return hub->live_threads() == 0; }));
}

TEST_F(SyncServiceTest, TokenCommandsKeepTheEntryAndTheCachedCopyInStep) {
  auto hub = make_hub();
  ASSERT_EQ(sync::set_access_token(*hub, "before-start"), "Access token set successfully");
  hub->init_sync_service(app);
  EXPECT_EQ(hub->service()->auth_token->get(), std::nullopt);  // a service created later starts empty
  ASSERT_TRUE(sync::set_access_token(*hub, "t1"));
  EXPECT_EQ(credentials.peek(auth::kCredentialService, "access_token"), "t1");
  EXPECT_EQ(hub->service()->auth_token->get(), "t1");
  ASSERT_EQ(sync::clear_access_token(*hub), "Access token cleared successfully");
  ASSERT_TRUE(sync::set_access_token(*hub, "t2"));
  credentials.remove(auth::kCredentialService, "access_token");
  EXPECT_EQ(sync::clear_access_token(*hub).error(), "No matching entry found in secure storage");
  EXPECT_EQ(hub->service()->auth_token->get(), std::nullopt);  // emptied all the same

  // The refresh: refused without a session, a reply that is not JSON, then a new token.
  EXPECT_EQ(sync::refresh_token_if_needed(*hub).error(), "Token refresh failed with status: 401 Unauthorized");
  standin.script("POST", "/api/v1/auth/refresh", {.status = 200, .body = "<html>", .times = 1});
  EXPECT_THAT(sync::refresh_token_if_needed(*hub).error(), HasSubstr("Failed to parse response: "));
  standin.script("POST", "/api/v1/auth/refresh", {.status = 200, .body = R"({"accessToken":"secret-part)", .times = 1});
  const auto cut = sync::refresh_token_if_needed(*hub);
  EXPECT_THAT(cut.error(), HasSubstr("Failed to parse response: "));
  EXPECT_THAT(cut.error(), Not(HasSubstr("secret-part")));  // no excerpt of a token cut short
  for (const char* body : {R"({"accessToken":7})", R"({"accessToken":""})"}) {
    standin.script("POST", "/api/v1/auth/refresh", {.status = 200, .body = body, .times = 1});
    EXPECT_EQ(sync::refresh_token_if_needed(*hub).error(), "Token refresh failed with status: 200 OK") << body;
  }
  EXPECT_EQ(credentials.peek(auth::kCredentialService, "access_token"), std::nullopt);
  hub->set_cached_token("cached");
  standin.script("POST", "/api/v1/auth/refresh", {.status = 200, .body = R"({"accessToken":"fresh"})", .times = 1});
  EXPECT_EQ(sync::refresh_token_if_needed(*hub), "Token refreshed successfully");
  EXPECT_EQ(credentials.peek(auth::kCredentialService, "access_token"), "fresh");
  EXPECT_EQ(hub->service()->auth_token->get(), std::nullopt);
  EXPECT_EQ(standin.requests_to("/api/v1/auth/refresh").back().body, R"({"platform":"desktop"})");
}

TEST_F(SyncServiceTest, IntakeStoresAnIntervalForTheNextPassAndResetSetsTheTimeBack) {
  state.user_state.set(store_user(7, 70));
  ActivityIntervalData d;
  d.id = "taken-in";
  d.session_id = kSession1;
  d.user_id = 42;
  d.timestamp = 1'767'250'000;
  d.keystrokes = (std::int64_t{1} << 32) + 5;
  d.mouse_clicks = -1;
  ASSERT_EQ(sync::store_activity_data(state, d), "Activity data stored successfully");
  ASSERT_EQ(sync::store_activity_data(state, d), "Activity data stored successfully");
  EXPECT_EQ(rows("SELECT user_id, org_id, keystrokes, mouse_clicks, synced_to_server FROM activity_intervals"),
            std::vector<std::string>{"42|70|5|4294967295|0"});

  ASSERT_TRUE(db::set_last_sync_timestamp(slot, state.user_state, "7", 99));
  EXPECT_EQ(sync::reset_sync_state(state), "✅ Sync state reset! Next sync will include all unsynced data.");
  EXPECT_EQ(rows("SELECT value FROM sync_metadata WHERE user_id = '7'"), std::vector<std::string>{"0"});
}

TEST_F(SyncServiceTest, ACloseStopsTrackingThenDeliversItsTailInTheFinalSync) {
  add_interval("i1", kSession1, 1'767'250'000);
  auto hub = make_hub();
  hub->init_sync_service(app);
  clock.set_auto_advance(false);  // the final sync's deadline only passes when the test says so
  std::vector<std::string> order;
  state.is_tracking = true;
  hub->auto_sync_running = true;
  // The close's part as the program registers it, tracking's stop and the day's end as fakes.
  // The sequence's threads may still be on their way out when the test ends.
  auto& exit = testing::lasting<ExitSequence>(state, clock);
  exit.set_step(ExitStep::stop_auto_sync, [&] { hub->auto_sync_running = false; });
  // The stop saves the minute under way as the tail interval.
  exit.set_step(ExitStep::stop_tracking, [&] {
    order.push_back("stop");
    add_interval("tail", kSession1, 1'767'250'060);
  });
  exit.set_step(ExitStep::final_sync, [&] { sync::final_sync(*hub); });
  exit.set_step(ExitStep::save_daily_totals, [&] { order.push_back("save"); });
  exit.set_step(ExitStep::end_logger_session, [&] { order.push_back("end"); });
  // While the final sync runs, the loops (the activity logger's among them) are not told to end yet.
  std::atomic<int> uploads_seen = 0;
  std::atomic<int> uploads_while_shutting_down = 0;
  std::mutex delivered_mutex;
  std::vector<std::string> delivered;
  standin.route("POST", standin::kDesktopActivityPath, [&](const standin::RecordedRequest& r) {
    ++uploads_seen;
    if (state.shutdown_requested.load()) ++uploads_while_shutting_down;
    const auto body = r.json();
    std::lock_guard lock(delivered_mutex);
    for (const auto& interval : body["intervals"]) delivered.push_back(interval["id"].get<std::string>());
    return standin::Reply::json(201, {{"success", true}});
  });
  log::Capture capture;
  auto& closing = testing::lasting<FakeAppHandle>();
  exit.request_close(closing);
  ASSERT_TRUE(eventually([&] { return closing.exit_code().has_value(); }, 20s));
  EXPECT_EQ(closing.exit_code(), 0);
  EXPECT_TRUE(state.shutdown_requested.load());
  EXPECT_FALSE(hub->auto_sync_running.load());
  EXPECT_THAT(order, ElementsAre("stop", "save", "end"));
  EXPECT_EQ(uploads_seen.load(), 1);
  EXPECT_EQ(uploads_while_shutting_down.load(), 0);
  EXPECT_THAT(delivered, ::testing::UnorderedElementsAre("i1", "tail"));
  const auto out = capture.lines(log::Stream::Out);
  auto at = [&](std::string_view line) { return std::ranges::find(out, line) - out.begin(); };
  const auto folder = (tmp.path() / "data/Velkorin").string();
  EXPECT_LT(at("🔄 Starting graceful shutdown sequence..."),
            at(fmt::format("🔄 Preparing app shutdown for: {} - performing final sync...", folder)));
  EXPECT_LT(at(fmt::format("🔄 Preparing app shutdown for: {} - performing final sync...", folder)),
            at("🔄 Silent sync completed: Sync completed"));
  EXPECT_LT(at("🔄 Silent sync completed: Sync completed"), at(fmt::format("✅ Final sync completed for: {}", folder)));
  EXPECT_LT(at(fmt::format("✅ Final sync completed for: {}", folder)),
            at("✅ Final sync completed: App ready for shutdown"));
  EXPECT_LT(at("✅ Final sync completed: App ready for shutdown"), at("💾 Saving time tracking data..."));
  EXPECT_LT(at("📊 Ending logger session..."), at("✅ Graceful shutdown sequence completed"));
  EXPECT_LT(at("✅ Graceful shutdown sequence completed"), at("✅ Graceful shutdown completed"));
  EXPECT_EQ(at("✅ Graceful shutdown completed"), static_cast<long>(out.size()) - 1);
  EXPECT_THAT(capture.lines(log::Stream::Err), ::testing::IsEmpty());
}

TEST_F(SyncServiceTest, AFinalSyncThatHangsIsGivenUpAtItsDeadline) {
  add_interval("i1", kSession1, 1'767'250'000);
  auto hub = make_hub();
  hub->init_sync_service(app);
  uploads.script("*", {.hang = true});
  clock.set_auto_advance(false);
  std::atomic<bool> done = false;
  log::Capture capture;
  std::jthread shutdown([&] {
    sync::final_sync(*hub);
    done = true;
  });
  // Virtual time runs on while the final pass hangs on its request.
  ASSERT_TRUE(eventually(
      [&] {
        if (clock.sleepers() > 0) clock.advance(100ms);
        return done.load();
      },
      20s));
  EXPECT_THAT(capture.lines(log::Stream::Err), ::testing::Contains("⏰ Final sync timeout"));
  standin.stop();  // releases the hung request so the hub can end
}

}  // namespace
}  // namespace velkorin::testing
