#pragma once
// Signing in with e-mail and password: online against the service when its
// health check says it is reachable, otherwise offline against the profile and
// bcrypt hash cached at the last online sign-in. Both run bcrypt (cost 12):
// call them from a worker, never from the UI thread.
#include "core/auth/auth_context.hpp"
#include "core/auth/auth_records.hpp"

#include <expected>
#include <string>

namespace velkorin::auth {

std::expected<LoginResponse, std::string> login_with_offline_fallback(const AuthContext& context,
                                                                      const std::string& email,
                                                                      const std::string& password);

// Offline only; writes nothing.
std::expected<LoginResponse, std::string> offline_login(const AuthContext& context, const std::string& email,
                                                        const std::string& password);

// The profile of a cached row.
UserProfile profile_from_cache(const CachedUser& user);

}  // namespace velkorin::auth
