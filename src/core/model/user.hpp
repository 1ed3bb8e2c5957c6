#pragma once
// The signed-in user as the front end hands it over, with the organisation's
// settings nested inside. Read only (never written): from a JSON object by
// camelCase key (seven keys also by a snake_case alias) or from a ten-element
// array; the nested settings from an object or a 33-element array.
//
//   deserialize_user(const nlohmann::json&)  -> std::expected<User, std::string>
//   deserialize_user(const json::Value&)     (same, from the duplicate-keeping value)
//
// A copy of a User is deep (it owns everything), so readers of the shared
// current user copy it under its lock and keep no reference into it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json/read.hpp"

namespace velkorin {

struct OrganizationSettings {
  std::uint64_t id = 0;
  std::uint64_t organisationId = 0;
  std::string organisationTimezone;
  std::string weekStartsOn;
  std::vector<std::string> weeklyOff;
  std::string trackingType;
  bool blurScreenshots = false;
  std::uint32_t callTimeout = 0;
  std::string approveManualTime;
  std::string trackSilentTime;
  bool autostartTracking = false;
  bool useSchedules = false;
  bool useProjectAndTasks = false;
  bool managerCanCreateProjects = false;
  bool managerCanInviteUsers = false;
  bool managerCanSetRatings = false;
  bool managerCanSetupSchedules = false;
  bool userCanRequestLeave = false;
  bool userCanSeePreferences = false;
  std::string shiftLength;
  std::string shiftStartTime;
  std::string defaultUserScheduleDuration;
  std::string defaultBusinessUnitScheduleDuration;
  bool timezoneOptimizedForBusinessUnit = false;
  std::string extraWorkHoursPerDay;
  std::uint64_t lateHourTimestamp = 0;
  bool considerWeekendWorkAsWLB = false;
  std::string websiteAppReporting;
  bool removeQueryParams = false;
  bool runAsSystemAdmin = false;
  bool isArchived = false;
  std::string createdAt;
  std::string updatedAt;

  bool operator==(const OrganizationSettings&) const = default;
};

// Field names follow the JSON keys so the record reads like what the front end sends.
struct User {
  std::string id;  // the numeric user id as text
  std::uint64_t userId = 0;
  std::string fullName;
  std::string email;
  std::optional<std::string> userTimezone;
  std::string accessLevel;
  std::string organisation;
  std::uint64_t organisationId = 0;
  std::optional<OrganizationSettings> organizationSettings;
  std::optional<std::string> accessToken;

  bool operator==(const User&) const = default;
};

json::Status read_value(const json::Value& v, OrganizationSettings& out);
json::Status read_value(const json::Value& v, User& out);

std::expected<User, std::string> deserialize_user(const json::Value& v);
std::expected<User, std::string> deserialize_user(const nlohmann::json& v);

}  // namespace velkorin
