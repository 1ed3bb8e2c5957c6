#include "core/model/user.hpp"

namespace velkorin {

json::Status read_value(const json::Value& v, OrganizationSettings& out) {
  using S = OrganizationSettings;
  static constexpr std::array fields{
      json::field<&S::id>("id"),
      json::field<&S::organisationId>("organisationId"),
      json::field<&S::organisationTimezone>("organisationTimezone"),
      json::field<&S::weekStartsOn>("weekStartsOn"),
      json::field<&S::weeklyOff>("weeklyOff"),
      json::field<&S::trackingType>("trackingType"),
      json::field<&S::blurScreenshots>("blurScreenshots"),
      json::field<&S::callTimeout>("callTimeout"),
      json::field<&S::approveManualTime>("approveManualTime"),
      json::field<&S::trackSilentTime>("trackSilentTime"),
      json::field<&S::autostartTracking>("autostartTracking"),
      json::field<&S::useSchedules>("useSchedules"),
      json::field<&S::useProjectAndTasks>("useProjectAndTasks"),
      json::field<&S::managerCanCreateProjects>("managerCanCreateProjects"),
      json::field<&S::managerCanInviteUsers>("managerCanInviteUsers"),
      json::field<&S::managerCanSetRatings>("managerCanSetRatings"),
      json::field<&S::managerCanSetupSchedules>("managerCanSetupSchedules"),
      json::field<&S::userCanRequestLeave>("userCanRequestLeave"),
      json::field<&S::userCanSeePreferences>("userCanSeePreferences"),
      json::field<&S::shiftLength>("shiftLength"),
      json::field<&S::shiftStartTime>("shiftStartTime"),
      json::field<&S::defaultUserScheduleDuration>("defaultUserScheduleDuration"),
      json::field<&S::defaultBusinessUnitScheduleDuration>("defaultBusinessUnitScheduleDuration"),
      json::field<&S::timezoneOptimizedForBusinessUnit>("timezoneOptimizedForBusinessUnit"),
      json::field<&S::extraWorkHoursPerDay>("extraWorkHoursPerDay"),
      json::field<&S::lateHourTimestamp>("lateHourTimestamp"),
      json::field<&S::considerWeekendWorkAsWLB>("considerWeekendWorkAsWLB"),
      json::field<&S::websiteAppReporting>("websiteAppReporting"),
      json::field<&S::removeQueryParams>("removeQueryParams"),
      json::field<&S::runAsSystemAdmin>("runAsSystemAdmin"),
      json::field<&S::isArchived>("isArchived"),
      json::field<&S::createdAt>("createdAt"),
      json::field<&S::updatedAt>("updatedAt"),
  };
  return json::read_record(v, out, "OrganizationSettings", fields);
}

json::Status read_value(const json::Value& v, User& out) {
  static constexpr std::array fields{
      json::field<&User::id>("id"),
      json::field<&User::userId>("userId", "user_id"),
      json::field<&User::fullName>("fullName", "full_name"),
      json::field<&User::email>("email"),
      json::field<&User::userTimezone>("userTimezone", "user_timezone"),
      json::field<&User::accessLevel>("accessLevel", "access_level"),
      json::field<&User::organisation>("organisation"),
      json::field<&User::organisationId>("organisationId", "organisation_id"),
      json::field<&User::organizationSettings>("organizationSettings", "organization_settings"),
      json::field<&User::accessToken>("accessToken", "access_token"),
  };
  return json::read_record(v, out, "User", fields);
}

std::expected<User, std::string> deserialize_user(const json::Value& v) { return json::read_as<User>(v); }

std::expected<User, std::string> deserialize_user(const nlohmann::json& v) { return json::read_as<User>(v); }

}  // namespace velkorin
