#include "core/auth/session.hpp"

#include "core/auth/connectivity.hpp"
#include "core/auth/jwt.hpp"
#include "core/auth/login.hpp"
#include "core/auth/reply_checks.hpp"
#include "core/base/log.hpp"
#include "core/json/value.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>

namespace velkorin::auth {

std::expected<LoginResponse, std::string> check_auth_status(const AuthContext& context) {
  log::out("🔍 Checking authentication status\n");
  auto tokens = context.tokens();
  if (!tokens.has_stored_tokens()) return std::unexpected(std::string("Not logged in"));
  auto stored = tokens.load_tokens();
  if (!stored) return std::unexpected(fmt::format("Failed to load tokens: {}", stored.error()));

  auto expiry = tokens.load_token_expiry();
  if (!expiry) return std::unexpected(expiry.error());
  if (context.now() >= expiry->access_token_expiry) {
    // Expired access token: still signed in while the refresh token is valid.
    auto again = tokens.load_token_expiry();
    if (!again) return std::unexpected(again.error());
    if (context.now() >= again->refresh_token_expiry) return std::unexpected(std::string("Session expired"));
  }
  auto email = email_from_token(stored->access_token);
  if (!email) return std::unexpected(email.error());
  auto user = context.user_cache().load_user_cache(*email);
  if (!user) return std::unexpected(fmt::format("Failed to load user: {}", user.error()));
  const bool online = is_online(context);
  return LoginResponse{.success = true,
                       .mode = online ? "online" : "offline",
                       .user = profile_from_cache(*user),
                       .access_token = std::move(stored->access_token),
                       .refresh_token = std::move(stored->refresh_token),
                       .expires_in = stored->access_token_expiry - context.now(),
                       .message = std::nullopt};
}

std::expected<LoginResponse, std::string> refresh_desktop_tokens(const AuthContext& context) {
  log::out("🔄 Checking if token refresh is needed\n");
  auto tokens = context.tokens();
  auto expiry = tokens.load_token_expiry();
  if (!expiry) return std::unexpected(std::string("No tokens found"));
  if (context.now() < expiry->access_token_expiry) {
    log::out("ℹ️ Token still valid, no refresh needed\n");
    return check_auth_status(context);
  }
  log::out("⚠️ Access token expired, attempting refresh\n");
  if (!is_online(context)) return std::unexpected(std::string("Cannot refresh tokens while offline"));
  auto stored = tokens.load_tokens();
  if (!stored) return std::unexpected(fmt::format("Failed to load tokens: {}", stored.error()));

  const auto url = context.base_url() + "/api/v1/auth/refresh/desktop";
  log::out("📡 Calling refresh API: {}\n", log::redact_url(url));
  auto client = net::Client::create({.timeout = context.net.request_timeout});
  if (!client) return std::unexpected(fmt::format("Failed to create HTTP client: {}", client.error()));
  auto reply = client->send({.method = "POST",
                             .url = url,
                             .headers = {{"Content-Type", "application/json"}},
                             .body = nlohmann::json{{"refreshToken", stored->refresh_token}}.dump(),
                             .carries_credentials = true});
  if (!reply) return std::unexpected(fmt::format("Refresh request failed: {}", reply.error().message));
  if (!reply->ok()) return std::unexpected(fmt::format("Token refresh failed: {}", net::body_excerpt(reply->body)));

  auto parsed = json::parse_json(reply->body);
  if (!parsed)
    return std::unexpected(fmt::format("Failed to parse refresh response: {}", unquoted_parse_error(parsed.error())));
  const nlohmann::json& doc = *parsed;
  auto issued = read_tokens(doc, "refresh response", "refresh reply");
  if (!issued) return std::unexpected(issued.error());
  auto expiries = read_expiries(doc, context.now(), "refresh reply");
  if (!expiries) return std::unexpected(expiries.error());

  if (auto saved = tokens.save_tokens({issued->access, issued->refresh, expiries->access, expiries->refresh}); !saved)
    return std::unexpected(fmt::format("Failed to save new tokens: {}", saved.error()));
  log::out("✅ Tokens refreshed successfully\n");

  auto email = email_from_token(issued->access);
  if (!email) return std::unexpected(email.error());
  if (auto stamped = context.user_cache().update_last_online_login(*email); !stamped)
    return std::unexpected(fmt::format("Failed to update last login: {}", stamped.error()));
  return check_auth_status(context);
}

}  // namespace velkorin::auth
