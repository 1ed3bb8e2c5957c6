#include "core/auth/access_token.hpp"

#include "core/auth/jwt.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"

#include <map>
#include <mutex>

namespace velkorin::auth {
namespace {

// Every sync turn and queued upload asks for the token: a line about where it
// came from is said once per source and token, not at every ask.
void say_once(std::string_view line, const std::string& token) {
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> said;  // line -> the token it was last said for
  {
    std::lock_guard lock(mutex);
    auto [it, added] = said.try_emplace(std::string(line), token);
    if (!added && it->second == token) return;
    it->second = token;
  }
  log::out("{}\n", line);
}

}  // namespace

std::expected<std::string, std::string> get_legacy_access_token(CredentialStore& store) {
  auto token = store.get(kCredentialService, kLegacyAccessTokenAccount);
  if (!token) return std::unexpected(std::string("Access token not found in legacy storage"));
  return std::move(*token);
}

std::expected<std::string, std::string> get_access_token(CredentialStore& store, const Env& env, const Clock& clock) {
  const auto now = unix_now(clock);
  if (auto token = store.get(kDesktopCredentialService, kLegacyAccessTokenAccount); token && has_three_parts(*token)) {
    if (is_token_valid(*token, now)) {
      say_once("✅ Using token from offline auth storage (Secret Service)", *token);
      return std::move(*token);
    }
    say_once("⚠️ Token in Secret Service is expired - frontend will refresh", *token);
  }
  if (auto token = get_legacy_access_token(store); token && has_three_parts(*token) && is_token_valid(*token, now)) {
    say_once("✅ Using token from legacy sync service storage", *token);
    return std::move(*token);
  }
  if (auto token = env.get_unicode("ACCESS_TOKEN"); token && has_three_parts(*token)) {
    say_once("✅ Using token from environment variable", *token);
    return std::move(*token);
  }
  // Not printed: while signed out the periodic callers ask every 30 s; each
  // reports the error where it matters.
  return std::unexpected(std::string("Valid JWT access token not found. Please log in again."));
}

}  // namespace velkorin::auth
