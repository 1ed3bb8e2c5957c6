// One sync pass against a real store and the stand-in service.
#include "support/sync_fixture.hpp"

#include "core/runtime/fake_app_handle.hpp"
#include "core/store/sync_queries.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

namespace velkorin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class SyncPassTest : public SyncTest {
protected:
  std::vector<std::string> unsynced(const char* table) {
    return rows(fmt::format("SELECT id FROM {} WHERE synced_to_server = 0 ORDER BY id", table));
  }
  std::optional<std::int64_t> last_sync() { return *db::get_last_sync_timestamp(slot, "42"); }
};

TEST_F(SyncPassTest, SendsEachSessionOnceMarksItAndAdvancesTheLastSyncTime) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession1, 1'767'250'060);
  add_interval("i3", kSession2, 1'767'254'000);
  add_browser_event("e1", kSession2, 1'767'254'030);
  add_break("b1", kSession2, 1'767'254'100);
  add_interval("other", kSession1, 1'767'250'030, "43");  // another user's row stays

  log::Capture capture;
  auto result = pass();
  ASSERT_TRUE(result.outcome) << result.outcome.error();
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("i1", "i2", "i3"));
  const auto bodies = uploads.accepted();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["browser_events"][0]["scroll_depth"], 50.0);
  EXPECT_EQ(bodies[1]["breaks"][0]["id"], "b1");
  EXPECT_EQ(bodies[0]["session_summary"]["intervals_count"], 2);
  EXPECT_TRUE(bodies[0]["time_tracking"].is_null());

  const auto request = standin.requests_to(standin::kDesktopActivityPath).front();
  EXPECT_THAT(request.header("Authorization"), HasSubstr("Bearer "));
  EXPECT_EQ(request.header("User-Agent"), "Velkorin-Desktop/1.0");
  EXPECT_EQ(request.header("Content-Type"), "application/json");

  EXPECT_THAT(unsynced("activity_intervals"), ElementsAre("other"));
  EXPECT_THAT(unsynced("browser_events"), ::testing::IsEmpty());
  EXPECT_THAT(unsynced("breaks"), ::testing::IsEmpty());
  EXPECT_EQ(last_sync(), 1'767'254'030);  // the newest interval or browser event sent (breaks do not count)
  EXPECT_THAT(capture.lines(log::Stream::Out),
              ::testing::IsSupersetOf({"🔤 Found 3 unsynced intervals, 1 unsynced browser events, 1 unsynced breaks",
                                       "🔤 Found 2 unique sessions to sync", "📝 DB: Marked 1 break(s) as synced",
                                       "🔤 Sync completed: 2 successful, 0 failed sessions"}));

  // Nothing left: the next pass sends nothing and leaves the time alone.
  ASSERT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.accepted().size(), 2u);
}

TEST_F(SyncPassTest, ARefusedSessionGoesWithTheNextPassAndIsNeverLost) {
  add_interval("old", kSession1, 1'767'250'000);
  add_interval("new", kSession2, 1'767'254'000);
  uploads.script(kSession1, {.status = 500, .body = "", .times = 1});

  log::Capture capture;
  auto first = pass();
  ASSERT_TRUE(first.outcome);  // one of two sessions went through
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("new"));
  EXPECT_EQ(last_sync(), 1'767'254'000);
  EXPECT_THAT(capture.lines(log::Stream::Err),
              ElementsAre("❌ Session 20260101... sync failed: Upload failed for session 20260101...: HTTP 500 "
                          "Internal Server Error - No error details"));

  // The refused session is older than the stored time and still goes.
  ASSERT_TRUE(pass().outcome);
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("new", "old"));
  EXPECT_THAT(unsynced("activity_intervals"), ::testing::IsEmpty());
}

TEST_F(SyncPassTest, AServiceDownSlowOrHangingForSeveralPassesStillGetsEveryRowOnce) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_browser_event("e1", kSession1, 1'767'250'010);
  // Down: nothing listens at the address.
  config.api_base_url = "http://127.0.0.1:1";
  auto down = pass();
  ASSERT_FALSE(down.outcome);
  EXPECT_EQ(down.outcome.error(), "All 1 sessions failed to sync");
  config.api_base_url = standin.base_url();
  // Hanging past the request's time-out, then answering 503 twice.
  uploads.script("*", {.hang = true, .times = 1});
  EXPECT_FALSE(pass().outcome);
  uploads.script("*", {.status = 503, .body = "busy", .times = 2});
  EXPECT_FALSE(pass().outcome);
  EXPECT_FALSE(pass().outcome);
  // Slow but within the time-out.
  uploads.script("*", {.delay = std::chrono::milliseconds(300), .times = 1});
  ASSERT_TRUE(pass().outcome);
  ASSERT_TRUE(pass().outcome);
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("i1"));
  EXPECT_EQ(uploads.accepted().front()["browser_events"].size(), 1u);
}

TEST_F(SyncPassTest, FailuresOfEverySessionAndOfTheWholePass) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession2, 1'767'254'000);
  {
    SCOPED_TRACE("a token with a line feed makes no header");
    log::Capture capture;
    auto result = pass("abc\ndef");
    ASSERT_FALSE(result.outcome);
    EXPECT_EQ(result.outcome.error(), "All 2 sessions failed to sync");
    EXPECT_THAT(capture.text(log::Stream::Err),
                HasSubstr("sync failed: Invalid authorization header: failed to parse header value"));
    EXPECT_TRUE(standin.requests_to(standin::kDesktopActivityPath).empty());
  }
  {
    SCOPED_TRACE("401 is reported as unauthorized");
    uploads.script("*", {.status = 401, .body = "{\"message\":\"expired\"}", .times = 2});
    auto result = pass();
    EXPECT_TRUE(result.unauthorized);
    EXPECT_FALSE(result.outcome);
  }
  {
    SCOPED_TRACE("the store never opened");
    db::PoolSlot closed;
    auto client = net::Client::create();
    auto context = pass_context();
    sync::PassContext unopened{
        .db = closed, .user = context.user, .clock = clock, .zone = nullptr, .computer_name = "x"};
    auto result = sync::sync_with_db_source(unopened, config, *client, "t");
    ASSERT_FALSE(result.outcome);
    EXPECT_EQ(result.outcome.error(), db::kPoolNotInitialised);
  }
  {
    SCOPED_TRACE("nobody signed in");
    state.user_state.clear();
    log::Capture capture;
    EXPECT_TRUE(pass().outcome);
    EXPECT_THAT(capture.lines(log::Stream::Out), ::testing::Contains("⚠️ No user logged in — skipping sync"));
  }
  EXPECT_EQ(uploads.accepted().size(), 0u);
  EXPECT_EQ(last_sync(), std::nullopt);
}

TEST_F(SyncPassTest, RowsWithoutASessionStayAndABreaksOnlySessionMovesTheTimeToNow) {
  add_browser_event("orphan", "", 1'767'250'000);
  add_break("b1", kSession1, 1'767'250'000);
  log::Capture capture;
  ASSERT_TRUE(pass().outcome);
  EXPECT_THAT(capture.lines(log::Stream::Out), ::testing::Contains("⚠️ Skipping data with empty session_id"));
  EXPECT_THAT(unsynced("browser_events"), ElementsAre("orphan"));
  EXPECT_THAT(unsynced("breaks"), ::testing::IsEmpty());
  EXPECT_EQ(last_sync(), std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count());
}

TEST_F(SyncPassTest, APassTakesTheOldest5000AndTheNextOneTheRest) {
  upload_timeout = kLargeBodyWait;
  {
    auto c = connection();
    auto transaction = sqlite::Transaction::begin(*c);
    ASSERT_TRUE(transaction);
    for (int n = 0; n < 5001; ++n) {
      auto i = sample_interval();
      i.id = fmt::format("i{:05}", n);
      i.session_id = kSession1;
      i.timestamp = 1'767'000'000 + static_cast<std::uint64_t>(n);
      ASSERT_TRUE(db::insert_activity_interval(*c, {"42", "7"}, i));
    }
    ASSERT_TRUE(transaction->commit());
  }
  ASSERT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.interval_ids().size(), 5000u);
  EXPECT_EQ(uploads.interval_ids().back(), "i04999");
  ASSERT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.interval_ids().size(), 5001u);
  EXPECT_EQ(uploads.interval_ids().back(), "i05000");
}

// A session the service always refuses fills a whole page of rows: the pass
// reads on past it and delivers the newer session, every pass.
TEST_F(SyncPassTest, ARefusedSessionIsLeftOutAndTheRowsAfterItAreRead) {
  upload_timeout = kLargeBodyWait;
  {
    auto c = connection();
    auto transaction = sqlite::Transaction::begin(*c);
    ASSERT_TRUE(transaction);
    for (int n = 0; n < 5000; ++n) {
      auto i = sample_interval();
      i.id = fmt::format("r{:05}", n);
      i.session_id = kSession1;
      i.timestamp = 1'767'000'000 + static_cast<std::uint64_t>(n);
      ASSERT_TRUE(db::insert_activity_interval(*c, {"42", "7"}, i));
    }
    ASSERT_TRUE(transaction->commit());
  }
  add_interval("newer", kSession2, 1'767'254'000);
  add_browser_event("e1", kSession2, 1'767'254'010);
  uploads.script(kSession1, {.status = 422, .body = "not this one"});

  log::Capture capture;
  const auto first = pass();
  ASSERT_TRUE(first.outcome) << first.outcome.error();
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("newer"));
  EXPECT_EQ(unsynced("activity_intervals").size(), 5000u);
  EXPECT_THAT(unsynced("browser_events"), ::testing::IsEmpty());
  EXPECT_THAT(capture.lines(log::Stream::Out),
              ::testing::Contains("🔤 Reading on past 1 refused sessions: 1 more intervals, 0 more browser events"));

  // Newer rows keep arriving and keep going, though the old session is still refused.
  add_interval("newest", kSession2, 1'767'255'000);
  ASSERT_TRUE(pass().outcome);
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("newer", "newest"));
  uploads.clear_scripts();
  ASSERT_TRUE(pass().outcome);
  EXPECT_EQ(uploads.interval_ids().size(), 5002u);
  EXPECT_THAT(unsynced("activity_intervals"), ::testing::IsEmpty());
}

// Whatever body size the service takes, a session arrives whole, in parts:
// each under our own limit, halved again while the service answers 413.
TEST_F(SyncPassTest, ASessionTooLargeForOneUploadGoesInPartsUnderTheLimit) {
  for (int n = 0; n < 60; ++n) add_interval(fmt::format("i{:02}", n), kSession1, 1'767'250'000 + n * 60);
  for (int n = 0; n < 20; ++n) add_browser_event(fmt::format("e{:02}", n), kSession1, 1'767'250'000 + n * 60);
  add_break("b1", kSession1, 1'767'250'100);
  add_interval("other", kSession2, 1'767'254'000);
  const auto body_sizes = [&] {
    std::vector<std::size_t> sizes;
    for (const auto& r : standin.requests_to(standin::kDesktopActivityPath)) sizes.push_back(r.body.size());
    return sizes;
  };
  const auto client = std::make_shared<net::Client>(*net::Client::create({.timeout = std::chrono::seconds(10)}));
  const std::string token = *credentials.get(auth::kCredentialService, "access_token");

  // Our own limit: 16 KB a body.
  auto context = pass_context();
  context.most_upload_bytes = 16 * 1024;
  ASSERT_TRUE(sync::sync_with_db_source(context, config, *client, token).outcome);
  EXPECT_GT(body_sizes().size(), 3u);
  for (const auto size : body_sizes()) EXPECT_LE(size, context.most_upload_bytes);
  auto ids = uploads.interval_ids();
  std::ranges::sort(ids);
  EXPECT_EQ(ids.size(), 61u);
  EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end()) << "each interval once";
  std::size_t events = 0;
  for (const auto& body : uploads.accepted()) {
    events += body["browser_events"].size();
    // Each part's summary counts its own rows.
    EXPECT_EQ(body["session_summary"]["intervals_count"], body["intervals"].size());
  }
  EXPECT_EQ(events, 20u);
  EXPECT_THAT(unsynced("activity_intervals"), ::testing::IsEmpty());
  EXPECT_THAT(unsynced("browser_events"), ::testing::IsEmpty());
  EXPECT_THAT(unsynced("breaks"), ::testing::IsEmpty());

  // The service's own limit lies below ours: 413 halves the parts until they pass.
  for (int n = 0; n < 60; ++n) add_interval(fmt::format("j{:02}", n), kSession1, 1'767'260'000 + n * 60);
  standin.clear_requests();
  uploads.limit_body(6 * 1024);
  log::Capture capture;
  ASSERT_TRUE(pass().outcome);
  std::size_t accepted = 0;
  for (const auto size : body_sizes()) accepted += size <= 6 * 1024;
  EXPECT_GT(accepted, 8u);
  EXPECT_EQ(uploads.interval_ids().size(), 121u);
  EXPECT_THAT(unsynced("activity_intervals"), ::testing::IsEmpty());
  EXPECT_THAT(capture.text(log::Stream::Err), ::testing::IsEmpty());
}

// The program stopped after the service accepted a session but before its
// mark: the next pass sends it again, and the service keeps it once.
TEST_F(SyncPassTest, ASessionSentAgainAfterALostMarkIsHeldOnceAtTheService) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession1, 1'767'250'060);
  ASSERT_TRUE(pass().outcome);
  ASSERT_TRUE(connection()->execute("UPDATE activity_intervals SET synced_to_server = 0 WHERE id = 'i2'"));
  add_interval("i3", kSession1, 1'767'250'120);
  ASSERT_TRUE(pass().outcome);
  EXPECT_THAT(uploads.interval_ids(), ElementsAre("i1", "i2", "i3"));
  EXPECT_THAT(uploads.repeated_interval_ids(), ElementsAre("i2"));
  EXPECT_THAT(unsynced("activity_intervals"), ::testing::IsEmpty());
}

TEST_F(SyncPassTest, TwoSyncsAskedAtOnceSendNothingTwice) {
  add_interval("i1", kSession1, 1'767'250'000);
  add_interval("i2", kSession2, 1'767'254'000);
  auto hub = make_hub();
  FakeAppHandle app;
  hub->init_sync_service(app);
  uploads.script("*", {.delay = std::chrono::milliseconds(200), .times = 2});
  std::vector<std::expected<std::string, std::string>> results(3);
  {
    std::vector<std::jthread> callers;
    for (auto& r : results) callers.emplace_back([&hub, &r] { r = hub->force_sync_now(); });
  }
  for (const auto& r : results) EXPECT_EQ(r, "Sync completed");
  auto ids = uploads.interval_ids();
  std::ranges::sort(ids);
  EXPECT_THAT(ids, ElementsAre("i1", "i2"));
}

TEST_F(SyncPassTest, OnlyABodyOverTenMebibytesIsAnnouncedAndARefusalThatIsNotUtf8StillReads) {
  upload_timeout = kLargeBodyWait;
  auto client = net::Client::create({.timeout = kLargeBodyWait});
  const std::string url = standin.base_url() + standin::kDesktopActivityPath;
  SessionSyncPayload payload;
  payload.session_summary.session_id = kSession1;
  payload.intervals.emplace_back().session_id = kSession1;
  const auto base = serialize_session_sync_payload(payload).size();
  uploads.script("*", {.status = 500, .body = "bad \xff\xfe reply"});
  for (const std::size_t size : {sync::kLargePayloadBytes, sync::kLargePayloadBytes + 1}) {
    payload.intervals[0].window_title.assign(size - base, 'x');
    log::Capture capture;
    auto sent = sync::upload_session_payload(pass_context(), *client, url, payload, "token");
    ASSERT_EQ(standin.requests_to(standin::kDesktopActivityPath).back().body.size(), size);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().text,
              "Upload failed for session 20260101...: HTTP 500 Internal Server Error - bad \ufffd\ufffd reply");
    const bool warned =
        capture.text(log::Stream::Out).find("⚠️ Large payload warning: 10.00MB") != std::string::npos;
    EXPECT_EQ(warned, size > sync::kLargePayloadBytes) << size;
  }
}

}  // namespace
}  // namespace velkorin::testing
