#pragma once
// The signed-in user's tokens and their expiry times, kept between runs in the
// desktop's secure storage, the Secret Service (service "Velkorin"), one entry
// per value. Nothing
// here ever logs a token, only its length.
#include "core/platform/clock.hpp"
#include "core/platform/credential_store.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velkorin::auth {

inline constexpr std::string_view kCredentialService = "Velkorin";
inline constexpr std::string_view kAccessTokenAccount = "offline_access_token";
inline constexpr std::string_view kRefreshTokenAccount = "offline_refresh_token";
inline constexpr std::string_view kTokenExpiryAccount = "offline_token_expiry";

// The three entries one set of tokens lives in.
struct TokenAccounts {
  std::string_view access;
  std::string_view refresh;
  std::string_view expiry;
};
// The signed-in user's.
inline constexpr TokenAccounts kUserTokenAccounts{kAccessTokenAccount, kRefreshTokenAccount, kTokenExpiryAccount};
// The self-test commands' own, so a self-test never touches (or signs out) the user's.
inline constexpr TokenAccounts kSelfTestTokenAccounts{"selftest_access_token", "selftest_refresh_token",
                                                      "selftest_token_expiry"};

struct StoredTokens {
  std::string access_token{};
  std::string refresh_token{};
  std::int64_t access_token_expiry = 0;   // Unix seconds
  std::int64_t refresh_token_expiry = 0;  // Unix seconds
};

struct TokenExpiry {
  std::int64_t access_token_expiry = 0;
  std::int64_t refresh_token_expiry = 0;
};

// Whole Unix seconds of the clock's wall time.
std::int64_t unix_now(const Clock& clock);

// The stored form of the expiry times: {"access_token_expiry":N,"refresh_token_expiry":M}.
std::string expiry_json(const TokenExpiry& expiry);
// Reads that form: both keys must be integers in the signed 64-bit range
// ("Invalid access token expiry" / "Invalid refresh token expiry"); a text that
// is not JSON gives the reader's description prefixed by `parse_prefix`.
std::expected<TokenExpiry, std::string> parse_expiry(std::string_view text, std::string_view parse_prefix);

class TokenStore {
public:
  TokenStore(CredentialStore& store, const Clock& clock, TokenAccounts accounts = kUserTokenAccounts)
      : store_(store), clock_(clock), accounts_(accounts) {}

  std::expected<StoredTokens, std::string> load_tokens();
  // Writes access token, refresh token and expiry in that order; a failure
  // leaves the entries written before it in place.
  std::expected<void, std::string> save_tokens(const StoredTokens& tokens);
  // Deletes the three entries; failures are only logged.
  void clear_tokens();
  std::expected<TokenExpiry, std::string> load_token_expiry();
  bool has_stored_tokens();
  std::expected<bool, std::string> is_access_token_expired();

  CredentialStore& credentials() { return store_; }
  const Clock& clock() const { return clock_; }

private:
  CredentialStore& store_;
  const Clock& clock_;
  TokenAccounts accounts_;
};

}  // namespace velkorin::auth
