#include "core/auth/token_store.hpp"

#include "core/auth/jwt.hpp"
#include "core/base/log.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace velkorin::auth {

std::int64_t unix_now(const Clock& clock) {
  return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

std::string expiry_json(const TokenExpiry& expiry) {
  return fmt::format(R"({{"access_token_expiry":{},"refresh_token_expiry":{}}})", expiry.access_token_expiry,
                     expiry.refresh_token_expiry);
}

std::expected<TokenExpiry, std::string> parse_expiry(std::string_view text, std::string_view parse_prefix) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(fmt::format("{}{}", parse_prefix, e.what()));
  }
  auto field = [&](const char* key) -> std::optional<std::int64_t> {
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(key);
    return it == doc.end() ? std::nullopt : json_int64(*it);
  };
  const auto access = field("access_token_expiry");
  if (!access) return std::unexpected(std::string("Invalid access token expiry"));
  const auto refresh = field("refresh_token_expiry");
  if (!refresh) return std::unexpected(std::string("Invalid refresh token expiry"));
  return TokenExpiry{*access, *refresh};
}

std::expected<StoredTokens, std::string> TokenStore::load_tokens() {
  log::out("🔓 Loading tokens from Windows Credential Manager...\n");
  StoredTokens tokens;
  auto access = store_.get(kCredentialService, kAccessTokenAccount);
  if (!access)
    return std::unexpected(fmt::format("Failed to load access token: {} ({})", access.error().description, kAccessTokenAccount));
  tokens.access_token = std::move(*access);
  log::out("  ✅ Access token loaded ({} chars)\n", tokens.access_token.size());

  auto refresh = store_.get(kCredentialService, kRefreshTokenAccount);
  if (!refresh)
    return std::unexpected(
        fmt::format("Failed to load refresh token: {} ({})", refresh.error().description, kRefreshTokenAccount));
  tokens.refresh_token = std::move(*refresh);
  log::out("  ✅ Refresh token loaded ({} chars)\n", tokens.refresh_token.size());

  auto expiry_text = store_.get(kCredentialService, kTokenExpiryAccount);
  if (!expiry_text)
    return std::unexpected(
        fmt::format("Failed to load token expiry: {} ({})", expiry_text.error().description, kTokenExpiryAccount));
  auto expiry = parse_expiry(*expiry_text, "Failed to parse expiry data: ");
  if (!expiry) return std::unexpected(expiry.error());
  tokens.access_token_expiry = expiry->access_token_expiry;
  tokens.refresh_token_expiry = expiry->refresh_token_expiry;
  log::out("  ✅ Token expiry loaded\n");
  log::out("🔓 All tokens loaded successfully from Credential Manager\n");
  return tokens;
}

std::expected<void, std::string> TokenStore::save_tokens(const StoredTokens& tokens) {
  log::out("🔐 Saving tokens to Windows Credential Manager...\n");
  log::out("📊 Token lengths - Access: {}, Refresh: {}\n", tokens.access_token.size(), tokens.refresh_token.size());

  if (auto r = store_.set(kCredentialService, kAccessTokenAccount, tokens.access_token); !r) {
    log::out("  ❌ Access token save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save access token: {}", r.error().description));
  }
  log::out("  ✅ Access token saved ({} chars)\n", tokens.access_token.size());

  if (auto r = store_.set(kCredentialService, kRefreshTokenAccount, tokens.refresh_token); !r) {
    log::out("  ❌ Refresh token save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save refresh token: {}", r.error().description));
  }
  log::out("  ✅ Refresh token saved ({} chars)\n", tokens.refresh_token.size());

  const auto expiry = expiry_json({tokens.access_token_expiry, tokens.refresh_token_expiry});
  if (auto r = store_.set(kCredentialService, kTokenExpiryAccount, expiry); !r) {
    log::out("  ❌ Token expiry save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save token expiry: {}", r.error().description));
  }
  log::out("  ✅ Token expiry saved\n");
  log::out("🔐 All tokens saved successfully to Credential Manager\n");
  return {};
}

void TokenStore::clear_tokens() {
  log::out("🗑️  Clearing tokens from Windows Credential Manager...\n");
  struct Entry {
    std::string_view account, cleared, failed, item;
  };
  const Entry entries[] = {
      {kAccessTokenAccount, "  ✅ Access token cleared", "  ⚠️  Access token delete failed: {}", "access_token: {}"},
      {kRefreshTokenAccount, "  ✅ Refresh token cleared", "  ⚠️  Refresh token delete failed: {}", "refresh_token: {}"},
      {kTokenExpiryAccount, "  ✅ Token expiry cleared", "  ⚠️  Token expiry delete failed: {}", "token_expiry: {}"},
  };
  std::vector<std::string> failures;
  for (const auto& e : entries) {
    if (auto r = store_.remove(kCredentialService, e.account); r) {
      log::out("{}\n", e.cleared);
    } else {
      log::out("{}\n", fmt::format(fmt::runtime(e.failed), r.error().description));
      failures.push_back(fmt::format(fmt::runtime(e.item), r.error().description));
    }
  }
  if (!failures.empty())
    log::out("⚠️  Some tokens could not be cleared: {}\n", fmt::join(failures, ", "));
  else
    log::out("🗑️  All tokens cleared from Credential Manager\n");
}

std::expected<TokenExpiry, std::string> TokenStore::load_token_expiry() {
  auto text = store_.get(kCredentialService, kTokenExpiryAccount);
  if (!text) return std::unexpected(text.error().description);
  return parse_expiry(*text, "");
}

bool TokenStore::has_stored_tokens() {
  log::out("🔍 Checking for stored tokens...\n");
  const bool access = store_.get(kCredentialService, kAccessTokenAccount).has_value();
  log::out("  Access token exists: {}\n", access);
  const bool refresh = store_.get(kCredentialService, kRefreshTokenAccount).has_value();
  log::out("  Refresh token exists: {}\n", refresh);
  const bool expiry = store_.get(kCredentialService, kTokenExpiryAccount).has_value();
  log::out("  Token expiry exists: {}\n", expiry);
  const bool all = access && refresh && expiry;
  log::out("🔍 Has all tokens: {}\n", all);
  return all;
}

std::expected<bool, std::string> TokenStore::is_access_token_expired() {
  auto expiry = load_token_expiry();
  if (!expiry) return std::unexpected(expiry.error());
  return unix_now(clock_) >= expiry->access_token_expiry;
}

std::expected<bool, std::string> TokenStore::is_refresh_token_expired() {
  auto expiry = load_token_expiry();
  if (!expiry) return std::unexpected(expiry.error());
  return unix_now(clock_) >= expiry->refresh_token_expiry;
}

}  // namespace velkorin::auth
