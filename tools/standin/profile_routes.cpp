#include "standin/profile_routes.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace velkorin::standin {
namespace {

constexpr const char* kInitialTimezone = "GMT+0";

std::string base64url_decode(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= 'A' && c <= 'Z') digit = c - 'A';
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
    else if (c >= '0' && c <= '9') digit = c - '0' + 52;
    else if (c == '-' || c == '+') digit = 62;
    else if (c == '_' || c == '/') digit = 63;
    else continue;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

// The e-mail claim of the request's bearer token, or empty.
std::string bearer_email(const RecordedRequest& request) {
  const std::string header = request.header("Authorization");
  if (!header.starts_with("Bearer ")) return {};
  const std::string token = header.substr(7);
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  if (first == std::string::npos || second == std::string::npos) return {};
  const auto claims =
      nlohmann::json::parse(base64url_decode(token.substr(first + 1, second - first - 1)), nullptr, false);
  if (!claims.is_object() || !claims.contains("email") || !claims["email"].is_string()) return {};
  return claims["email"].get<std::string>();
}

nlohmann::json initial_profile(const std::string& email, const ProfileSettings& settings) {
  const auto timeout = std::to_string(settings.call_timeout_minutes) + " mins";
  const auto demo = demo_account();
  nlohmann::json profile = email == demo.email ? demo.user : nlohmann::json::object();
  profile.update(nlohmann::json{
      {"employeeName", email == demo.email ? demo.user.value("fullName", "") : email},
      {"employeeEmail", email},
      {"timezone", kInitialTimezone},
      {"weeklyOff", {"SATURDAY", "SUNDAY"}},
      {"blurScreenshot", false},
      {"deleteScreenshots", false},
      {"editTimeAccess", true},
      {"approveManualTime", "MANAGER_APPROVAL"},
      // Every setting the page derives the program's settings from, so
      // that what Settings displays is what the program does.
      {"callTimeout", settings.call_timeout_minutes > 0},
      {"callTimeoutOptions", {{"currentValue", settings.call_timeout_minutes}}},
      {"callTimeoutDisplay", settings.call_timeout_minutes > 0 ? timeout : "Off"},
      {"screenshotFrequency", {{"frequency", settings.screenshot_minutes}}},
      {"enableScreenRecording", false},
      {"videoRecordingOptions",
       {{"organizationEnabled", false},
        {"availableChunkSizes", {{{"value", "FIVE_MIN"}, {"minutes", 5}}, {{"value", "TEN_MIN"}, {"minutes", 10}}}}}},
      {"videoRecordingChunkSize", "FIVE_MIN"},
      {"shiftLength", "08:00"}});
  return profile;
}

}  // namespace

std::string profile_timezone(const KeptStore& kept, const std::string& email) {
  const auto saved = kept.section("profiles");
  if (saved.is_object() && saved.contains(email) && saved[email].is_object() && saved[email].contains("timezone") &&
      saved[email]["timezone"].is_string())
    return saved[email]["timezone"].get<std::string>();
  return kInitialTimezone;
}

void add_profile_routes(Service& service, ProfileSettings settings) {
  // Only what the user saved is kept across restarts; the tracking settings
  // are this run's own.
  struct Profiles {
    ProfileSettings settings;
    KeptStore* kept = nullptr;
    std::mutex mutex;
    nlohmann::json saved = nlohmann::json::object();  // email -> the fields the user saved
    std::map<std::string, nlohmann::json> by_email;
    nlohmann::json& of(const std::string& email) {
      auto it = by_email.find(email);
      if (it == by_email.end()) {
        auto profile = initial_profile(email, settings);
        if (saved.contains(email) && saved[email].is_object()) profile.update(saved[email]);
        it = by_email.emplace(email, std::move(profile)).first;
      }
      return it->second;
    }
  };
  auto profiles = std::make_shared<Profiles>();
  profiles->settings = settings;
  profiles->kept = &service.kept();
  if (auto saved = service.kept().section("profiles"); saved.is_object()) profiles->saved = std::move(saved);
  service.route("GET", "/api/v1/me", [profiles](const RecordedRequest& r) {
    const auto email = bearer_email(r);
    if (email.empty()) return Reply::json(401, {{"message", "Not authenticated"}});
    std::lock_guard lock(profiles->mutex);
    return Reply::json(200, profiles->of(email));
  });
  service.route("PATCH", "/api/v1/me", [profiles](const RecordedRequest& r) {
    const auto email = bearer_email(r);
    if (email.empty()) return Reply::json(401, {{"message", "Not authenticated"}});
    const auto body = r.json();
    if (!body.is_object()) return Reply::json(400, {{"message", "a JSON object is required"}});
    std::lock_guard lock(profiles->mutex);
    auto& profile = profiles->of(email);
    for (const char* key : {"employeeName", "timezone"}) {
      if (!body.contains(key) || !body[key].is_string()) continue;
      profile[key] = body[key];
      profiles->saved[email][key] = body[key];
    }
    profiles->kept->put("profiles", profiles->saved);
    return Reply::json(200, profile);
  });
}

}  // namespace velkorin::standin
