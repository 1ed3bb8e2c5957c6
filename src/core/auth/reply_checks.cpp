#include "core/auth/reply_checks.hpp"

#include "core/auth/jwt.hpp"
#include "core/base/log.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>

#include <cmath>

namespace velkorin::auth {
namespace {

const nlohmann::json* find(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::expected<std::int64_t, std::string> read_expiry(const nlohmann::json* value, const char* key,
                                                     std::string_view reply_name) {
  if (value == nullptr) return std::unexpected(fmt::format("Missing {} expiry", key));
  const auto seconds = json_int64(*value);
  if (!seconds && !value->is_number_integer())
    return std::unexpected(fmt::format("Invalid {} expiry in {}: {} is not a whole number of Unix seconds", key,
                                       reply_name, describe_value(*value)));
  if (!seconds || *seconds < kEarliestExpiry || *seconds > kLatestExpiry)
    return std::unexpected(fmt::format("Invalid {} expiry in {}: {} is out of range (Unix seconds from {} to {})", key,
                                       reply_name, describe_value(*value), kEarliestExpiry, kLatestExpiry));
  return *seconds;
}

std::expected<std::int64_t, std::string> read_id(const nlohmann::json& user, const char* key, bool required,
                                                 std::int64_t lowest) {
  const auto* value = find(user, key);
  if (value == nullptr || (!required && value->is_null())) {
    if (!required) return 0;
    return std::unexpected(fmt::format("Invalid sign-in reply: user.{} is missing", key));
  }
  const auto id = json_int64(*value);
  if (!id || *id < lowest)
    return std::unexpected(fmt::format("Invalid sign-in reply: user.{} is {}, not a {} integer", key,
                                       describe_value(*value), lowest > 0 ? "positive" : "non-negative"));
  return *id;
}

}  // namespace

std::string describe_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::string: return fmt::format("\"{}\"", net::body_excerpt(value.get<std::string>(), 64));
    default: return value.dump();
  }
}

std::string unquoted_parse_error(std::string_view error) {
  return std::string(error.substr(0, error.find("; last read: ")));
}

std::expected<ReplyTokens, std::string> read_tokens(const nlohmann::json& reply, std::string_view missing_where,
                                                    std::string_view reply_name) {
  ReplyTokens tokens;
  for (auto [key, out] : {std::pair{"accessToken", &tokens.access}, std::pair{"refreshToken", &tokens.refresh}}) {
    auto text = member_text(reply, key);
    if (!text) return std::unexpected(fmt::format("Missing {} in {}", key, missing_where));
    if (text->empty()) return std::unexpected(fmt::format("Invalid {}: {} is empty", reply_name, key));
    *out = std::move(*text);
  }
  return tokens;
}

std::int64_t read_expires_in(const nlohmann::json& reply, std::int64_t fallback) {
  const auto* value = find(reply, "expiresIn");
  if (value == nullptr) {
    log::err("⚠️ The sign-in reply has no expiresIn: the access token's lifetime is taken as {} seconds\n",
             fallback);
    return fallback;
  }
  // Compared as a double so that 1e300 and integers past 64 bits are judged
  // by their value, not by the form the reader kept them in.
  if (value->is_number()) {
    const double seconds = value->get<double>();
    if (seconds >= 1 && seconds <= static_cast<double>(kLongestExpiresIn) && seconds == std::trunc(seconds))
      return static_cast<std::int64_t>(seconds);
  }
  log::err(
      "⚠️ expiresIn in the sign-in reply is {}, not a whole number of seconds from 1 to {}: the access token's "
      "lifetime is taken as {} seconds\n",
      describe_value(*value), kLongestExpiresIn, fallback);
  return fallback;
}

std::expected<ReplyExpiries, std::string> read_expiries(const nlohmann::json& reply, std::int64_t now,
                                                        std::string_view reply_name) {
  const auto* expiries = find(reply, "tokenExpiry");
  const nlohmann::json none;
  const auto& object = expiries != nullptr ? *expiries : none;
  auto access = read_expiry(find(object, "accessToken"), "accessToken", reply_name);
  if (!access) return std::unexpected(access.error());
  auto refresh = read_expiry(find(object, "refreshToken"), "refreshToken", reply_name);
  if (!refresh) return std::unexpected(refresh.error());
  // A session that is over before it is stored would sign in nobody.
  if (*refresh <= now)
    return std::unexpected(
        fmt::format("Invalid refreshToken expiry in {}: {} has already passed (now {})", reply_name, *refresh, now));
  return ReplyExpiries{*access, *refresh};
}

std::expected<UserProfile, std::string> read_profile(const nlohmann::json& reply, const std::string& typed_email) {
  const auto* user = find(reply, "user");
  if (user == nullptr) return std::unexpected(std::string("Invalid sign-in reply: user is missing"));
  if (!user->is_object())
    return std::unexpected(fmt::format("Invalid sign-in reply: user is {}, not an object", describe_value(*user)));
  auto user_id = read_id(*user, "userId", true, 1);
  if (!user_id) return std::unexpected(user_id.error());
  auto organisation_id = read_id(*user, "organisationId", true, 1);
  if (!organisation_id) return std::unexpected(organisation_id.error());
  auto employee_id = read_id(*user, "employeeId", false, 0);
  if (!employee_id) return std::unexpected(employee_id.error());
  return profile_from_reply(*user, typed_email);
}

}  // namespace velkorin::auth
