#include "core/auth/auth_records.hpp"

#include "core/auth/jwt.hpp"

namespace velkorin::auth {

namespace {

template <class T>
nlohmann::ordered_json optional_json(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A member of the reply's "user" object into a profile field, when it has the
// field's form; else the field keeps its default.
void take_reply_value(const nlohmann::json& value, std::int64_t& out) {
  if (auto v = json_int64(value)) out = *v;
}
void take_reply_value(const nlohmann::json& value, std::string& out) {
  if (value.is_string()) out = value.get<std::string>();
}
void take_reply_value(const nlohmann::json& value, std::optional<std::string>& out) {
  if (value.is_string()) out = value.get<std::string>();
}
void take_reply_value(const nlohmann::json& value, nlohmann::json& out) { out = value; }

}  // namespace

nlohmann::ordered_json to_json(const NetworkStatus& status) {
  nlohmann::ordered_json j;
  j["is_online"] = status.is_online;
  j["api_reachable"] = status.api_reachable;
  j["response_time_ms"] = optional_json(status.response_time_ms);
  j["error"] = optional_json(status.error);
  return j;
}

void write_value(json::Writer& w, const UserProfile& p) {
  w.begin_object();
#define VELKORIN_WRITE_FIELD(profile, cache) w.field(#profile, p.profile);
  VELKORIN_USER_PROFILE_FIELDS(VELKORIN_WRITE_FIELD)
#undef VELKORIN_WRITE_FIELD
  w.end_object();
}

void write_value(json::Writer& w, const LoginResponse& r) {
  w.begin_object()
      .field("success", r.success)
      .field("mode", r.mode)
      .field("user", r.user)
      .field("access_token", r.access_token)
      .field("refresh_token", r.refresh_token)
      .field("expires_in", r.expires_in)
      .field("message", r.message)
      .end_object();
}

std::optional<std::string> member_text(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

UserProfile profile_from_reply(const nlohmann::json& user, const std::string& typed_email) {
  UserProfile p;
  p.email = typed_email;
  if (!user.is_object()) return p;
#define VELKORIN_READ_FIELD(profile, cache) \
  if (auto it = user.find(#profile); it != user.end()) take_reply_value(*it, p.profile);
  VELKORIN_USER_PROFILE_FIELDS(VELKORIN_READ_FIELD)
#undef VELKORIN_READ_FIELD
  return p;
}

}  // namespace velkorin::auth
