#include "core/sync/sync_tokens.hpp"

#include "core/auth/access_token.hpp"
#include "core/auth/reply_checks.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/json/value.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace velkorin::sync {

std::expected<std::string, std::string> set_access_token(SyncHub& hub, std::string_view token) {
  if (auto stored = hub.deps().credentials.set(auth::kCredentialService, auth::kLegacyAccessTokenAccount, token);
      !stored)
    return std::unexpected(stored.error().description);
  hub.set_cached_token(std::string(token));
  return "Access token set successfully";
}

std::expected<std::string, std::string> clear_access_token(SyncHub& hub) {
  // Signing out must leave no token behind in memory, even when the entry was already gone.
  hub.set_cached_token(std::nullopt);
  if (auto removed = hub.deps().credentials.remove(auth::kCredentialService, auth::kLegacyAccessTokenAccount); !removed)
    return std::unexpected(removed.error().description);
  return "Access token cleared successfully";
}

std::expected<std::string, std::string> refresh_token_if_needed(SyncHub& hub, std::chrono::milliseconds timeout) {
  const auto& deps = hub.deps();
  const std::string base = deps.env.get_unicode("API_BASE_URL").value_or(deps.fallback_base_url);
  auto client = net::Client::create({.timeout = timeout, .keep_cookies = false, .user_agent = {}});
  if (!client) return std::unexpected(fmt::format("Refresh request failed: {}", client.error()));
  log::out("🔄 Attempting token refresh...\n");
  auto reply = client->post_json(fmt::format("{}/api/v1/auth/refresh", base), nlohmann::json{{"platform", "desktop"}});
  if (!reply) return std::unexpected(fmt::format("Refresh request failed: {}", reply.error().message));
  if (!reply->ok())
    return std::unexpected(fmt::format("Token refresh failed with status: {}", net::status_text(reply->status)));
  const auto parsed = json::parse_json(reply->body);
  // The reader's excerpt is left out: a reply cut inside the token would carry it.
  if (!parsed)
    return std::unexpected(fmt::format("Failed to parse response: {}", auth::unquoted_parse_error(parsed.error())));
  const auto& body = *parsed;
  if (!body.is_object() || !body.contains("accessToken") || !body["accessToken"].is_string() ||
      body["accessToken"].get_ref<const std::string&>().empty())
    return std::unexpected(fmt::format("Token refresh failed with status: {}", net::status_text(reply->status)));
  const auto token = body["accessToken"].get<std::string>();
  if (auto stored = deps.credentials.set(auth::kCredentialService, auth::kLegacyAccessTokenAccount, token); !stored)
    return std::unexpected(stored.error().description);
  hub.set_cached_token(std::nullopt);
  log::out("✅ Token refreshed successfully\n");
  return "Token refreshed successfully";
}

}  // namespace velkorin::sync
