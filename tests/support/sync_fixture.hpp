#pragma once
// A real store, virtual time, the stand-in service with its bulk-upload route,
// a signed-in user and a stored sync token: what a sync pass needs.
#include "support/sample_records.hpp"
#include "support/store_fixture.hpp"

#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_credential_store.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/state/app_state.hpp"
#include "core/store/activity_store.hpp"
#include "core/sync/sync_hub.hpp"
#include "core/sync/sync_pass.hpp"
#include "standin/activity_uploads.hpp"

#include <fmt/format.h>

#include <memory>

namespace velkorin::testing {

inline constexpr const char* kSession1 = "20260101_090000_0001_aaaaaaaa";
inline constexpr const char* kSession2 = "20260101_100000_0002_bbbbbbbb";

class SyncTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(standin.start());
    env.set("API_BASE_URL", standin.base_url());
    state.user_state.set(store_user(42, 7));
    credentials.set(auth::kCredentialService, "access_token",
                    standin::make_token("demo@velkorin.example", 4'000'000'000));
    config.api_base_url = standin.base_url();
    config.api_endpoint = standin::kDesktopActivityPath;
  }

  // An interval of `session` at `timestamp` for user 42.
  void add_interval(const std::string& id, const std::string& session, std::uint64_t timestamp,
                    std::string user = "42") {
    auto i = sample_interval();
    i.id = id;
    i.session_id = session;
    i.user_id = std::move(user);
    i.timestamp = timestamp;
    ASSERT_TRUE(db::insert_activity_interval(slot, state.user_state, i));
  }
  void add_browser_event(const std::string& id, const std::string& session, std::uint64_t timestamp) {
    BrowserActivity e;
    e.id = id;
    e.session_id = session;
    e.timestamp = timestamp;
    e.event_type = "page_view";
    e.url = "https://example.com/";
    e.domain = "example.com";
    e.page_title = "Example";
    e.scroll_depth = 0.5;
    e.created_at = timestamp;
    ASSERT_TRUE(db::insert_browser_event(slot, state.user_state, e));
  }
  void add_break(const std::string& id, const std::string& session, std::int64_t start) {
    auto c = connection();
    auto s = c->prepare(
        "INSERT INTO breaks (id, session_id, user_id, org_id, break_type, start_time, intended_duration_seconds, "
        "end_time, duration_seconds, was_auto_ended, synced_to_server, created_at) "
        "VALUES (?, ?, '42', '7', 'Coffee', ?, 600, ?, 300, 0, 0, ?)");
    ASSERT_TRUE(s);
    s->bind_all(id, session, start, start + 300, start);
    ASSERT_TRUE(s->run());
  }

  sync::PassContext pass_context() {
    return {.db = slot,
            .user = state.user_state,
            .clock = clock,
            .zone = nullptr,
            .computer_name = "test-host",
            .upload_timeout = upload_timeout};
  }
  sync::PassResult pass(std::string_view token = {}) {
    auto client =
        net::Client::create({.timeout = std::max<std::chrono::milliseconds>(std::chrono::seconds(5), upload_timeout)});
    EXPECT_TRUE(client);
    const std::string t =
        token.empty() ? *credentials.get(auth::kCredentialService, "access_token") : std::string(token);
    return sync::sync_with_db_source(pass_context(), config, *client, t);
  }

  std::unique_ptr<sync::SyncHub> make_hub(bool periodic_loop = false) {
    return std::make_unique<sync::SyncHub>(sync::SyncDeps{.state = state,
                                                          .credentials = credentials,
                                                          .env = env,
                                                          .folders = Folders::rooted_at(tmp.path()),
                                                          .computer_name = "test-host",
                                                          .upload_timeout = std::chrono::milliseconds(2000),
                                                          .periodic_loop = periodic_loop,
                                                          .make_client = {}});
  }

  // Virtual time moves on by itself, so the pauses between uploads cost nothing.
  FakeClock clock{FakeClock::SystemTime{std::chrono::seconds{1'767'258'000}}, true};
  AppState state{clock, date::locate_zone("UTC"), slot};
  FakeEnv env;
  FakeCredentialStore credentials;
  standin::Service standin;
  standin::ActivityUploads uploads{standin};
  SyncConfig config;
  // Short, so that hanging uploads end quickly.
  std::chrono::milliseconds upload_timeout{2000};
  // Bodies of megabytes under a sanitizer on a busy machine take minutes; only a failure waits this long.
  static constexpr std::chrono::minutes kLargeBodyWait{4};

  // The service's handlers use `uploads`: they end before it goes.
  ~SyncTest() override { standin.stop(); }
};

}  // namespace velkorin::testing
