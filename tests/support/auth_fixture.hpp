#pragma once
// A signed-out computer for sign-in tests: fake secure storage, a temporary
// data folder, a virtual clock and the stand-in service on loopback, whose
// public probes answer unless a test takes the internet away (and the service
// answers unless a test takes it away).
#include "core/auth/auth_context.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_credential_store.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "standin/standin.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace velkorin::auth::testing {

class AuthFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    env.set("API_BASE_URL", service.base_url());
    context.net.internet_probes = {service.base_url() + "/", service.base_url() + "/", service.base_url() + "/"};
    context.net.health_timeout = std::chrono::milliseconds(1500);
    context.net.probe_timeout = std::chrono::milliseconds(1500);
    context.net.request_timeout = std::chrono::milliseconds(3000);
  }

  // The public sites stop answering (a network that blocks them, or none at all).
  void take_internet_away() { context.net.internet_probes = {kClosed, kClosed, kClosed}; }
  // The program looks for its service where nothing listens.
  void take_service_away() { env.set("API_BASE_URL", kClosed); }
  std::int64_t now() const { return unix_now(clock); }
  // Stores a session for `email` as an online sign-in would.
  void store_session(const std::string& email, std::int64_t access_expiry, std::int64_t refresh_expiry) {
    ASSERT_TRUE(context.tokens().save_tokens(
        {standin::make_token(email, access_expiry), "refresh-" + email, access_expiry, refresh_expiry}));
  }

  static constexpr const char* kClosed = "http://127.0.0.1:1/";

  FakeClock clock{Clock::SystemTime{std::chrono::seconds{1'800'000'000}}};
  standin::Service service{{.now = [this] { return unix_now(clock); }}};
  FakeCredentialStore creds;
  FakeEnv env;
  velkorin::testing::TempDir dir;
  AuthContext context{creds, env, clock, Folders::rooted_at(dir.path())};
};

}  // namespace velkorin::auth::testing
