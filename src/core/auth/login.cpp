#include "core/auth/login.hpp"

#include "core/auth/connectivity.hpp"
#include "core/auth/jwt.hpp"
#include "core/auth/password_hash.hpp"
#include "core/auth/reply_checks.hpp"
#include "core/base/log.hpp"
#include "core/json/value.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>

namespace velkorin::auth {

namespace {

constexpr std::int64_t kDefaultExpiresIn = 604800;  // seven days

std::expected<LoginResponse, std::string> online_login(const AuthContext& context, const std::string& url,
                                                       const std::string& email, const std::string& password) {
  auto client = net::Client::create({.timeout = context.net.request_timeout});
  if (!client) return std::unexpected(fmt::format("Failed to create HTTP client: {}", client.error()));
  nlohmann::ordered_json body;
  body["email"] = email;
  body["password"] = password;
  auto reply = client->send({.method = "POST",
                             .url = url,
                             .headers = {{"Content-Type", "application/json"}},
                             .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             .carries_credentials = true});
  if (!reply) {
    // A reply past the size bound did arrive: it is unreadable, not a network fault.
    if (reply.error().kind == net::ErrorKind::TooLarge)
      return std::unexpected(fmt::format("Failed to parse response: {}", reply.error().message));
    return std::unexpected(fmt::format("API request failed: {}", reply.error().message));
  }
  if (!reply->ok())
    return std::unexpected(
        fmt::format("Login failed ({}): {}", net::status_text(reply->status), net::body_excerpt(reply->body)));

  auto parsed = json::parse_json(reply->body);
  if (!parsed)
    return std::unexpected(fmt::format("Failed to parse response: {}", unquoted_parse_error(parsed.error())));
  const nlohmann::json& doc = *parsed;
  log::out("✅ API response received\n");

  // Nothing is stored unless the reply names a real session and a real user.
  auto issued = read_tokens(doc, "response", "sign-in reply");
  if (!issued) return std::unexpected(issued.error());
  const auto expires_in = read_expires_in(doc, kDefaultExpiresIn);
  auto expiries = read_expiries(doc, context.now(), "sign-in reply");
  if (!expiries) return std::unexpected(expiries.error());
  auto checked = read_profile(doc, email);
  if (!checked) return std::unexpected(checked.error());
  const auto& profile = *checked;

  auto tokens = context.tokens();
  if (auto saved = tokens.save_tokens({issued->access, issued->refresh, expiries->access, expiries->refresh}); !saved)
    return std::unexpected(fmt::format("Failed to save tokens: {}", saved.error()));
  log::out("✅ Tokens saved to keychain\n");

  std::optional<std::string> hash;
  if (auto hashed = hash_password(password); hashed) {
    hash = std::move(*hashed);
    log::out("✅ Password hashed for offline verification\n");
  } else {
    log::err("⚠️ Failed to hash password for offline cache: {}\n", hashed.error());
  }

  const auto now = context.now();
  CachedUser cached;
#define VELKORIN_CACHE_FIELD(profile_name, cache_name) cached.cache_name = profile.profile_name;
  VELKORIN_USER_PROFILE_FIELDS(VELKORIN_CACHE_FIELD)
#undef VELKORIN_CACHE_FIELD
  cached.cached_at = now;
  cached.last_online_login = now;
  cached.password_hash = std::move(hash);
  if (auto saved = context.user_cache().save_user_cache(cached); !saved) {
    // Whole or not at all: tokens of a sign-in that failed must not outlive it.
    tokens.clear_tokens();
    return std::unexpected(fmt::format("Failed to save user cache: {}", saved.error()));
  }
  log::out("✅ User cached to database\n");

  return LoginResponse{.success = true,
                       .mode = "online",
                       .user = profile,
                       .access_token = std::move(issued->access),
                       .refresh_token = std::move(issued->refresh),
                       .expires_in = expires_in,
                       .message = "Login successful"};
}

}  // namespace

UserProfile profile_from_cache(const CachedUser& user) {
  UserProfile profile;
#define VELKORIN_PROFILE_FIELD(profile_name, cache_name) profile.profile_name = user.cache_name;
  VELKORIN_USER_PROFILE_FIELDS(VELKORIN_PROFILE_FIELD)
#undef VELKORIN_PROFILE_FIELD
  return profile;
}

std::expected<LoginResponse, std::string> login_with_offline_fallback(const AuthContext& context,
                                                                      const std::string& email,
                                                                      const std::string& password) {
  log::out("🔐 Starting login for: {}\n", log::escape_controls(email));
  const auto status = check_api_connectivity(context);
  if (!status.api_reachable) {
    log::out("📴 Offline mode - API not reachable, trying cached credentials\n");
    auto offline = offline_login(context, email, password);
    if (!offline) {
      log::out("❌ Offline login failed: {}\n", offline.error());
      return std::unexpected(fmt::format(
          "Unable to login. Please check your internet connection and try again. Error: {}", offline.error()));
    }
    return offline;
  }
  log::out("🌐 Online mode - attempting API login\n");
  const auto url = context.base_url() + "/api/v1/auth/login/desktop";
  log::out("📡 Calling API: {}\n", log::redact_url(url));
  auto online = online_login(context, url, email, password);
  if (!online) log::out("❌ Online login failed: {}\n", online.error());
  return online;
}

std::expected<LoginResponse, std::string> offline_login(const AuthContext& context, const std::string& email,
                                                        const std::string& password) {
  log::out("📴 Attempting offline login for: {}\n", log::escape_controls(email));
  const std::string no_session = "No cached session found. Please connect to internet to login.";
  auto tokens = context.tokens();
  if (!tokens.has_stored_tokens()) return std::unexpected(no_session);

  auto cache = context.user_cache();
  auto known = cache.has_user_cache(email);
  if (!known) return std::unexpected(known.error());
  if (!*known)
    return std::unexpected(fmt::format("No cached profile found for {}. Please connect to internet to login.",
                                       log::escape_controls(email)));
  auto user = cache.load_user_cache(email);
  if (!user) return std::unexpected(fmt::format("Failed to load user cache: {}", user.error()));

  if (!user->password_hash) {
    log::out("⚠️ No password hash in cache for: {} — forcing online login\n", log::escape_controls(email));
    return std::unexpected(std::string(
        "Your offline session needs to be refreshed. Please connect to the internet and log in once to continue."));
  }
  auto matches = verify_password(password, *user->password_hash);
  if (!matches) return std::unexpected(fmt::format("Password verification error: {}", matches.error()));
  if (!*matches) {
    log::out("❌ Offline login rejected — incorrect password for: {}\n", log::escape_controls(email));
    return std::unexpected(std::string("Incorrect password."));
  }
  log::out("✅ Offline password verified for: {}\n", log::escape_controls(email));

  auto stored = tokens.load_tokens();
  if (!stored) return std::unexpected(fmt::format("Failed to load tokens: {}", stored.error()));
  // The stored tokens must be this user's: another user's session is never handed out.
  auto owner = email_from_token(stored->access_token);
  if (!owner || *owner != user->email) return std::unexpected(no_session);

  auto expired = tokens.is_access_token_expired();
  if (!expired) return std::unexpected(expired.error());
  if (*expired) {
    log::out("⚠️ Access token expired\n");
    return std::unexpected(std::string("Session expired. Please connect to internet to refresh your session."));
  }
  log::out("✅ Loaded user from cache: {}\n", log::escape_controls(user->full_name));
  const auto expires_in = stored->access_token_expiry - context.now();
  return LoginResponse{.success = true,
                       .mode = "offline",
                       .user = profile_from_cache(*user),
                       .access_token = std::move(stored->access_token),
                       .refresh_token = std::move(stored->refresh_token),
                       .expires_in = expires_in,
                       .message = fmt::format("Logged in offline. Session valid for {} days.", expires_in / 86400)};
}

}  // namespace velkorin::auth
