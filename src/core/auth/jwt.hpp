#pragma once
// Reading the claims of a JSON Web Token (compact form). Signatures are not
// checked: the client only uses the expiry and the e-mail to organise its own
// local state; the service checks the token.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velkorin::auth {

// Exactly three "."-separated pieces (pieces may be empty).
bool has_three_parts(std::string_view token);

// Strict base64url with padding: the URL alphabet only, "=" only at the end,
// and no stray bits in the last symbol.
std::expected<std::string, std::string> decode_base64url(std::string_view text);

// The token's `exp` claim when it is an integer that fits 64 bits.
std::optional<std::int64_t> token_expiry(std::string_view token);

// True when the token's `exp` claim is an integer and `now` (Unix seconds) lies before it.
bool is_token_valid(std::string_view token, std::int64_t now);

// The `email` claim, or one of the texts "Invalid token format", "Failed to
// decode token: {}", "Failed to parse token payload: {}", "Failed to parse
// JSON: {}", "Email not found in token".
std::expected<std::string, std::string> email_from_token(std::string_view token);

// A JSON integer that fits a signed 64-bit number; none for fractions,
// exponents, larger integers and every other type.
std::optional<std::int64_t> json_int64(const nlohmann::json& value);

}  // namespace velkorin::auth
