#include "core/auth/auth_records.hpp"

#include "core/auth/jwt.hpp"

namespace velkorin::auth {

namespace {

template <class T>
nlohmann::ordered_json optional_json(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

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
  w.begin_object()
      .field("userId", p.userId)
      .field("employeeId", p.employeeId)
      .field("fullName", p.fullName)
      .field("email", p.email)
      .field("userTimezone", p.userTimezone)
      .field("accessLevel", p.accessLevel)
      .field("organisation", p.organisation)
      .field("organisationId", p.organisationId)
      .field("organisationSettings", p.organisationSettings)
      .field("videoRecordingSettings", p.videoRecordingSettings)
      .end_object();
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
  auto integer = [&](const char* key, std::int64_t& out) {
    if (auto it = user.find(key); it != user.end())
      if (auto v = json_int64(*it)) out = *v;
  };
  auto text = [&](const char* key, std::string& out) {
    if (auto it = user.find(key); it != user.end() && it->is_string()) out = it->get<std::string>();
  };
  integer("userId", p.userId);
  integer("employeeId", p.employeeId);
  text("fullName", p.fullName);
  text("email", p.email);
  if (auto it = user.find("userTimezone"); it != user.end() && it->is_string()) p.userTimezone = it->get<std::string>();
  text("accessLevel", p.accessLevel);
  text("organisation", p.organisation);
  integer("organisationId", p.organisationId);
  if (auto it = user.find("organisationSettings"); it != user.end()) p.organisationSettings = *it;
  if (auto it = user.find("videoRecordingSettings"); it != user.end()) p.videoRecordingSettings = *it;
  return p;
}

}  // namespace velkorin::auth
