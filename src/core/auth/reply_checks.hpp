#pragma once
// What the service's sign-in and refresh replies must hold before anything of
// them is stored: a reply that names no real user or session is refused whole,
// with a text that says which member is wrong and how.
#include "core/auth/auth_records.hpp"

#include <cstdint>
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin::auth {

// Token expiries are Unix seconds that a date can be written for: from
// 2000-01-01 up to the end of the year 9999.
inline constexpr std::int64_t kEarliestExpiry = 946'684'800;
inline constexpr std::int64_t kLatestExpiry = 253'402'300'799;

struct ReplyExpiries {
  std::int64_t access = 0;
  std::int64_t refresh = 0;
};

struct ReplyTokens {
  std::string access;
  std::string refresh;
};

// accessToken and refreshToken of a reply. A member that is absent or not a
// text fails with "Missing {key} in {missing_where}"; an empty one, which
// would sign in a session that no request can use, with
// "Invalid {reply_name}: {key} is empty".
std::expected<ReplyTokens, std::string> read_tokens(const nlohmann::json& reply, std::string_view missing_where,
                                                    std::string_view reply_name);

// The longest access-token lifetime a sign-in reply may state: a year, far
// past any real token and short of dates the page cannot write.
inline constexpr std::int64_t kLongestExpiresIn = 366LL * 86'400;

// `expiresIn` of a sign-in reply in seconds: a whole number from 1 to
// kLongestExpiresIn, however the number is written. It is only handed to the
// page (the tokens' own expiries are `tokenExpiry`), so a lifetime that is
// absent or unusable (a text, a fraction, one already past, one no real token
// has) never costs a sign-in whose tokens are good: it is logged once as a
// warning and `fallback` is taken in its place.
std::int64_t read_expires_in(const nlohmann::json& reply, std::int64_t fallback);

// `tokenExpiry` → accessToken and refreshToken of a reply. A member that is
// absent fails with "Missing {key} expiry"; one of another form, or outside
// the range above, with "Invalid {key} expiry in {reply}: …"; a session whose
// refresh token has already expired at `now` is refused too.
std::expected<ReplyExpiries, std::string> read_expiries(const nlohmann::json& reply, std::int64_t now,
                                                        std::string_view reply_name);

// The profile of a sign-in reply's `user`: `userId` and `organisationId` must
// be positive integers and `employeeId`, when given, a non-negative one; the
// other members take their defaults when absent or of another form.
std::expected<UserProfile, std::string> read_profile(const nlohmann::json& reply, const std::string& typed_email);

// The reader's words for a sign-in or refresh reply it could not parse,
// without the excerpt of the reply they end with ("; last read: '…'"): a
// reply cut short inside a token would otherwise carry most of it into the
// log.
std::string unquoted_parse_error(std::string_view error);

// A reply member's value for an error text: numbers as written, texts quoted,
// cut and escaped, other kinds by name.
std::string describe_value(const nlohmann::json& value);

}  // namespace velkorin::auth
