#pragma once
// The stored session: who is signed in according to the local token store
// and user cache, and the renewal of expired tokens through the service.
#include "core/auth/auth_context.hpp"
#include "core/auth/auth_records.hpp"

#include <expected>
#include <string>

namespace velkorin::auth {

// From local data alone (plus the internet probe that sets the mode); writes nothing.
std::expected<LoginResponse, std::string> check_auth_status(const AuthContext& context);

// Renews the tokens once the access token has expired, then answers with the status.
std::expected<LoginResponse, std::string> refresh_desktop_tokens(const AuthContext& context);

}  // namespace velkorin::auth
