#include "core/auth/token_store.hpp"

#include "core/auth/jwt.hpp"
#include "core/base/log.hpp"
#include "core/json/value.hpp"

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
  auto parsed = json::parse_json(text);
  if (!parsed) return std::unexpected(fmt::format("{}{}", parse_prefix, parsed.error()));
  const nlohmann::json& doc = *parsed;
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
  log::out("🔓 Loading tokens from Secret Service...\n");
  StoredTokens tokens;
  auto access = store_.get(kCredentialService, accounts_.access);
  if (!access)
    return std::unexpected(
        fmt::format("Failed to load access token: {} ({})", access.error().description, accounts_.access));
  tokens.access_token = std::move(*access);
  log::out("  ✅ Access token loaded ({} chars)\n", tokens.access_token.size());

  auto refresh = store_.get(kCredentialService, accounts_.refresh);
  if (!refresh)
    return std::unexpected(
        fmt::format("Failed to load refresh token: {} ({})", refresh.error().description, accounts_.refresh));
  tokens.refresh_token = std::move(*refresh);
  log::out("  ✅ Refresh token loaded ({} chars)\n", tokens.refresh_token.size());

  auto expiry_text = store_.get(kCredentialService, accounts_.expiry);
  if (!expiry_text)
    return std::unexpected(
        fmt::format("Failed to load token expiry: {} ({})", expiry_text.error().description, accounts_.expiry));
  auto expiry = parse_expiry(*expiry_text, "Failed to parse expiry data: ");
  if (!expiry) return std::unexpected(expiry.error());
  tokens.access_token_expiry = expiry->access_token_expiry;
  tokens.refresh_token_expiry = expiry->refresh_token_expiry;
  log::out("  ✅ Token expiry loaded\n");
  log::out("🔓 All tokens loaded successfully from Secret Service\n");
  return tokens;
}

std::expected<void, std::string> TokenStore::save_tokens(const StoredTokens& tokens) {
  log::out("🔐 Saving tokens to Secret Service...\n");
  log::out("📊 Token lengths - Access: {}, Refresh: {}\n", tokens.access_token.size(), tokens.refresh_token.size());

  if (auto r = store_.set(kCredentialService, accounts_.access, tokens.access_token); !r) {
    log::out("  ❌ Access token save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save access token: {}", r.error().description));
  }
  log::out("  ✅ Access token saved ({} chars)\n", tokens.access_token.size());

  if (auto r = store_.set(kCredentialService, accounts_.refresh, tokens.refresh_token); !r) {
    log::out("  ❌ Refresh token save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save refresh token: {}", r.error().description));
  }
  log::out("  ✅ Refresh token saved ({} chars)\n", tokens.refresh_token.size());

  const auto expiry = expiry_json({tokens.access_token_expiry, tokens.refresh_token_expiry});
  if (auto r = store_.set(kCredentialService, accounts_.expiry, expiry); !r) {
    log::out("  ❌ Token expiry save failed: {}\n", r.error().description);
    return std::unexpected(fmt::format("Failed to save token expiry: {}", r.error().description));
  }
  log::out("  ✅ Token expiry saved\n");
  log::out("🔐 All tokens saved successfully to Secret Service\n");
  return {};
}

void TokenStore::clear_tokens() {
  log::out("🗑️  Clearing tokens from Secret Service...\n");
  struct Entry {
    std::string_view account, cleared, failed, item;
  };
  const Entry entries[] = {
      {accounts_.access, "  ✅ Access token cleared", "  ⚠️  Access token delete failed: {}", "access_token: {}"},
      {accounts_.refresh, "  ✅ Refresh token cleared", "  ⚠️  Refresh token delete failed: {}",
       "refresh_token: {}"},
      {accounts_.expiry, "  ✅ Token expiry cleared", "  ⚠️  Token expiry delete failed: {}", "token_expiry: {}"},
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
  if (!failures.empty()) log::out("⚠️  Some tokens could not be cleared: {}\n", fmt::join(failures, ", "));
  else log::out("🗑️  All tokens cleared from Secret Service\n");
}

std::expected<TokenExpiry, std::string> TokenStore::load_token_expiry() {
  auto text = store_.get(kCredentialService, accounts_.expiry);
  if (!text) return std::unexpected(text.error().description);
  return parse_expiry(*text, "");
}

bool TokenStore::has_stored_tokens() {
  log::out("🔍 Checking for stored tokens...\n");
  const bool access = store_.get(kCredentialService, accounts_.access).has_value();
  log::out("  Access token exists: {}\n", access);
  const bool refresh = store_.get(kCredentialService, accounts_.refresh).has_value();
  log::out("  Refresh token exists: {}\n", refresh);
  const bool expiry = store_.get(kCredentialService, accounts_.expiry).has_value();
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

}  // namespace velkorin::auth
