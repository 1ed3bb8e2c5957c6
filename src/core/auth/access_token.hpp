#pragma once
// The bearer token the back end's own requests (sync, uploads) send: from the
// secure storage first, then the sync service's entry, then the environment.
#include "core/platform/clock.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/env.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace velkorin::auth {

inline constexpr std::string_view kDesktopCredentialService = "Velkorin-Desktop";
inline constexpr std::string_view kLegacyAccessTokenAccount = "access_token";

// The sync service's own entry (service "Velkorin", account "access_token").
std::expected<std::string, std::string> get_legacy_access_token(CredentialStore& store);

// The first usable token of the three sources, or "Valid JWT access token not
// found. Please log in again.".
std::expected<std::string, std::string> get_access_token(CredentialStore& store, const Env& env, const Clock& clock);

}  // namespace velkorin::auth
