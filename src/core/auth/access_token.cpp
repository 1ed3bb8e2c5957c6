#include "core/auth/access_token.hpp"

#include "core/auth/jwt.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"

namespace velkorin::auth {

std::expected<std::string, std::string> get_legacy_access_token(CredentialStore& store) {
  auto token = store.get(kCredentialService, kLegacyAccessTokenAccount);
  if (!token) return std::unexpected(std::string("Access token not found in legacy storage"));
  return std::move(*token);
}

std::expected<std::string, std::string> get_access_token(CredentialStore& store, const Env& env, const Clock& clock) {
  const auto now = unix_now(clock);
  if (auto token = store.get(kDesktopCredentialService, kLegacyAccessTokenAccount); token && has_three_parts(*token)) {
    if (is_token_valid(*token, now)) {
      log::out("✅ Using token from offline auth storage (Secret Service)\n");
      return std::move(*token);
    }
    log::out("⚠️ Token in Secret Service is expired - frontend will refresh\n");
  }
  if (auto token = get_legacy_access_token(store); token && has_three_parts(*token) && is_token_valid(*token, now)) {
    log::out("✅ Using token from legacy sync service storage\n");
    return std::move(*token);
  }
  if (auto token = env.get_unicode("ACCESS_TOKEN"); token && has_three_parts(*token)) {
    log::out("✅ Using token from environment variable\n");
    return std::move(*token);
  }
  // Not printed: while signed out the periodic callers ask every 30 s; each
  // reports the error where it matters.
  return std::unexpected(std::string("Valid JWT access token not found. Please log in again."));
}

}  // namespace velkorin::auth
