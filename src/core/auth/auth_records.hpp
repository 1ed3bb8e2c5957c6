#pragma once
// The records the sign-in, status and reachability commands answer with, and
// their JSON forms (keys in the order the front end reads them).
#include "core/auth/user_profile_fields.hpp"
#include "core/json/write.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin::auth {

struct NetworkStatus {
  bool is_online = false;
  bool api_reachable = false;
  std::optional<std::uint64_t> response_time_ms{};
  std::optional<std::string> error{};
};

struct UserProfile {
  std::int64_t userId = 0;
  std::int64_t employeeId = 0;
  std::string fullName = "User";
  std::string email{};
  std::optional<std::string> userTimezone{};
  std::string accessLevel = "user";
  std::string organisation = "N/A";
  std::int64_t organisationId = 0;
  nlohmann::json organisationSettings{};
  nlohmann::json videoRecordingSettings{};
};
static_assert(field_kind::aggregate_field_count<UserProfile>() == kUserProfileFieldCount,
              "UserProfile and VELKORIN_USER_PROFILE_FIELDS list the same fields");

struct LoginResponse {
  bool success = true;
  std::string mode{};  // "online" or "offline"
  UserProfile user{};
  std::string access_token{};
  std::string refresh_token{};
  std::int64_t expires_in = 0;
  std::optional<std::string> message{};
};

nlohmann::ordered_json to_json(const NetworkStatus& status);
// The profile and the sign-in reply in the program's own number and text forms
// (settings the service sends may hold floats such as 0.00001).
void write_value(json::Writer& w, const UserProfile& profile);
void write_value(json::Writer& w, const LoginResponse& response);

// A string member of a service reply object; none when the document is not an
// object, the member is missing or is not a string.
std::optional<std::string> member_text(const nlohmann::json& object, const char* key);

// The profile of a service reply's "user" object: each key taken only when it
// has the right form (integers within the signed 64-bit range, texts as
// strings), else its default; the e-mail defaults to the typed one.
UserProfile profile_from_reply(const nlohmann::json& user, const std::string& typed_email);

}  // namespace velkorin::auth
