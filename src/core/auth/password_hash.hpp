#pragma once
// bcrypt ($2b$, cost 12) for the offline password check. Each call costs about
// a quarter of a second: never call these on the UI thread.
#include <expected>
#include <string>
#include <string_view>

namespace velkorin::auth {

std::expected<std::string, std::string> hash_password(std::string_view password);

// True on a match, false on a mismatch, an error for a hash that is not a bcrypt hash.
std::expected<bool, std::string> verify_password(std::string_view password, std::string_view hash);

}  // namespace velkorin::auth
