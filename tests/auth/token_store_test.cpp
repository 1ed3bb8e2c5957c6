#include "core/auth/token_store.hpp"
#include "core/auth/access_token.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_credential_store.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "standin/standin.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace velkorin;
using namespace velkorin::auth;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class TokenStoreTest : public ::testing::Test {
protected:
  std::int64_t now() const { return unix_now(clock); }
  void put(std::string_view account, std::string value) { creds.plant(kCredentialService, account, std::move(value)); }

  FakeCredentialStore creds;
  FakeClock clock;
  TokenStore store{creds, clock};
};

TEST_F(TokenStoreTest, SavesAndLoadsTheThreeEntries) {
  const StoredTokens tokens{"access.token.value", "refresh-value", now() + 60, -5};
  ASSERT_TRUE(store.save_tokens(tokens));
  EXPECT_EQ(creds.peek(kCredentialService, kTokenExpiryAccount),
            fmt::format(R"({{"access_token_expiry":{},"refresh_token_expiry":-5}})", now() + 60));
  auto loaded = store.load_tokens();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->access_token, tokens.access_token);
  EXPECT_EQ(loaded->refresh_token, tokens.refresh_token);
  EXPECT_EQ(loaded->access_token_expiry, now() + 60);
  EXPECT_EQ(loaded->refresh_token_expiry, -5);
  EXPECT_TRUE(store.has_stored_tokens());
  ASSERT_TRUE(store.save_tokens({"second", "r2", 1, 2}));
  EXPECT_EQ(creds.size(), 3u);
}

TEST_F(TokenStoreTest, LoadFailsAtTheFirstMissingOrInvalidEntry) {
  CaptureStdout();
  EXPECT_FALSE(store.has_stored_tokens());
  const auto log = GetCapturedStdout();
  EXPECT_NE(log.find("  Access token exists: false\n  Refresh token exists: false\n  Token expiry exists: false\n"
                     "🔍 Has all tokens: false\n"),
            std::string::npos);
  EXPECT_EQ(store.load_tokens().error(),
            "Failed to load access token: No matching entry found in secure storage (offline_access_token)");

  put(kAccessTokenAccount, "a");
  put(kRefreshTokenAccount, "r");
  EXPECT_FALSE(store.has_stored_tokens());
  EXPECT_EQ(store.load_tokens().error(),
            "Failed to load token expiry: No matching entry found in secure storage (offline_token_expiry)");

  const std::pair<std::string, std::string> expiries[] = {
      {R"({"access_token_expiry":1.0,"refresh_token_expiry":2})", "Invalid access token expiry"},
      {R"({"access_token_expiry":1e3,"refresh_token_expiry":2})", "Invalid access token expiry"},
      {R"({"access_token_expiry":1})", "Invalid refresh token expiry"},
      {R"({"access_token_expiry":9223372036854775808,"refresh_token_expiry":2})", "Invalid access token expiry"},
      {R"([1,2])", "Invalid access token expiry"},
  };
  for (const auto& [text, error] : expiries) {
    put(kTokenExpiryAccount, text);
    EXPECT_EQ(store.load_tokens().error(), error) << text;
    EXPECT_EQ(store.load_token_expiry().error(), error) << text;
  }
  put(kTokenExpiryAccount, "not json");
  EXPECT_TRUE(store.load_tokens().error().starts_with("Failed to parse expiry data: "));

  put(kTokenExpiryAccount, R"({"refresh_token_expiry":7,"extra":true,"access_token_expiry":-3})");
  EXPECT_EQ(store.load_tokens().value().access_token_expiry, -3) << "any key order, other keys ignored";
}

TEST_F(TokenStoreTest, ExpiryHasNoGraceSecond) {
  ASSERT_TRUE(store.save_tokens({"a", "r", now() + 1, now() + 100}));
  EXPECT_EQ(store.is_access_token_expired().value(), false);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(store.is_access_token_expired().value(), true);
}

TEST_F(TokenStoreTest, SaveStopsAtAValueOverTheLimit) {
  ASSERT_TRUE(store.save_tokens({"old-a", "old-r", 1, 2}));
  auto refused = store.save_tokens({std::string(1281, 'a'), "new-r", 3, 4});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Failed to save access token: Attribute 'password' is longer than platform limit of 2560 chars");
  EXPECT_EQ(creds.peek(kCredentialService, kRefreshTokenAccount), "old-r");

  ASSERT_FALSE(store.save_tokens({"new-a", std::string(1281, 'r'), 3, 4}));
  EXPECT_EQ(creds.peek(kCredentialService, kAccessTokenAccount), "new-a") << "no rollback of earlier entries";
}

TEST_F(TokenStoreTest, ClearReportsMissingEntriesAndStillSucceeds) {
  CaptureStdout();
  store.clear_tokens();
  const auto log = GetCapturedStdout();
  EXPECT_NE(
      log.find("⚠️  Some tokens could not be cleared: access_token: No matching entry found in secure storage, "
               "refresh_token: No matching entry found in secure storage, token_expiry: No matching entry "
               "found in secure storage\n"),
      std::string::npos)
      << log;
  ASSERT_TRUE(store.save_tokens({"a", "r", 1, 2}));
  store.clear_tokens();
  EXPECT_EQ(creds.size(), 0u);
}

TEST_F(TokenStoreTest, ABadlyEncodedEntryCountsAsAbsent) {
  ASSERT_TRUE(store.save_tokens({"a", "r", 1, 2}));
  put(kRefreshTokenAccount, "\xff\xfe\x00");
  EXPECT_FALSE(store.has_stored_tokens());
  EXPECT_EQ(store.load_tokens().error(),
            "Failed to load refresh token: Password cannot be UTF-8 encoded (offline_refresh_token)");
}

TEST(AccessTokenLookup, SaysWhereTheTokenCameFromOncePerSourceAndToken) {
  FakeCredentialStore creds;
  FakeClock clock;
  FakeEnv env;
  const auto first = standin::make_token("once@x", unix_now(clock) + 600);
  const auto second = standin::make_token("once@x", unix_now(clock) + 900);
  const auto said = [&] {
    CaptureStdout();
    for (int ask = 0; ask < 5; ++ask) EXPECT_TRUE(get_access_token(creds, env, clock));
    const auto out = GetCapturedStdout();
    std::size_t count = 0;
    for (auto at = out.find("legacy sync service storage"); at != std::string::npos;
         at = out.find("legacy sync service storage", at + 1))
      ++count;
    return count;
  };
  ASSERT_TRUE(creds.set("Velkorin", "access_token", first));
  EXPECT_EQ(said(), 1u) << "five asks, one line";
  EXPECT_EQ(said(), 0u);
  ASSERT_TRUE(creds.set("Velkorin", "access_token", second));
  EXPECT_EQ(said(), 1u) << "a new token is a new cause";
}

TEST(AccessTokenLookup, TakesTheFirstUsableSourceInOrder) {
  FakeCredentialStore creds;
  FakeClock clock;
  FakeEnv env;
  const auto now = unix_now(clock);
  const auto fresh = standin::make_token("a@x", now + 60);
  const auto stale = standin::make_token("a@x", now - 1);

  EXPECT_EQ(get_access_token(creds, env, clock).error(), "Valid JWT access token not found. Please log in again.");

  env.set("ACCESS_TOKEN", "two.parts");
  EXPECT_FALSE(get_access_token(creds, env, clock));
  env.set("ACCESS_TOKEN", stale);
  EXPECT_EQ(get_access_token(creds, env, clock).value_or(""), stale) << "the environment's expiry is not tested";

  ASSERT_TRUE(creds.set("Velkorin", "access_token", fresh + "x"));  // still three parts, same claims
  EXPECT_EQ(get_access_token(creds, env, clock).value_or(""), fresh + "x");

  ASSERT_TRUE(creds.set("Velkorin-Desktop", "access_token", stale));
  CaptureStdout();
  EXPECT_EQ(get_access_token(creds, env, clock).value_or(""), fresh + "x");
  EXPECT_NE(GetCapturedStdout().find("⚠️ Token in Secret Service is expired - frontend will refresh"),
            std::string::npos);

  ASSERT_TRUE(creds.set("Velkorin-Desktop", "access_token", "h.e*J9.s"));
  EXPECT_EQ(get_access_token(creds, env, clock).value_or(""), fresh + "x") << "an undecodable token is skipped";

  ASSERT_TRUE(creds.set("Velkorin-Desktop", "access_token", fresh));
  EXPECT_EQ(get_access_token(creds, env, clock).value_or(""), fresh);
}

}  // namespace
