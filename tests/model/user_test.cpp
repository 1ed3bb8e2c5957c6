#include "core/model/user.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using nlohmann::json;

json settings_object() {
  return json::parse(R"({
    "id": 7, "organisationId": 3, "organisationTimezone": "Europe/Berlin", "weekStartsOn": "monday",
    "weeklyOff": ["saturday", "sunday"], "trackingType": "auto", "blurScreenshots": true, "callTimeout": 300,
    "approveManualTime": "", "trackSilentTime": "yes", "autostartTracking": false, "useSchedules": true,
    "useProjectAndTasks": true, "managerCanCreateProjects": false, "managerCanInviteUsers": true,
    "managerCanSetRatings": false, "managerCanSetupSchedules": true, "userCanRequestLeave": true,
    "userCanSeePreferences": false, "shiftLength": "8", "shiftStartTime": "09:00",
    "defaultUserScheduleDuration": "40", "defaultBusinessUnitScheduleDuration": "40",
    "timezoneOptimizedForBusinessUnit": false, "extraWorkHoursPerDay": "2", "lateHourTimestamp": 1700000000,
    "considerWeekendWorkAsWLB": true, "websiteAppReporting": "full", "removeQueryParams": true,
    "runAsSystemAdmin": false, "isArchived": false, "createdAt": "2024-01-01", "updatedAt": "2024-02-01"
  })");
}

json settings_array() {
  json array = json::array();
  const auto object = settings_object();
  for (const char* key : {"id",
                          "organisationId",
                          "organisationTimezone",
                          "weekStartsOn",
                          "weeklyOff",
                          "trackingType",
                          "blurScreenshots",
                          "callTimeout",
                          "approveManualTime",
                          "trackSilentTime",
                          "autostartTracking",
                          "useSchedules",
                          "useProjectAndTasks",
                          "managerCanCreateProjects",
                          "managerCanInviteUsers",
                          "managerCanSetRatings",
                          "managerCanSetupSchedules",
                          "userCanRequestLeave",
                          "userCanSeePreferences",
                          "shiftLength",
                          "shiftStartTime",
                          "defaultUserScheduleDuration",
                          "defaultBusinessUnitScheduleDuration",
                          "timezoneOptimizedForBusinessUnit",
                          "extraWorkHoursPerDay",
                          "lateHourTimestamp",
                          "considerWeekendWorkAsWLB",
                          "websiteAppReporting",
                          "removeQueryParams",
                          "runAsSystemAdmin",
                          "isArchived",
                          "createdAt",
                          "updatedAt"})
    array.push_back(object.at(key));
  return array;
}

json camel_user() {
  return {{"id", "42"},
          {"userId", 42},
          {"fullName", "Ada Lovelace"},
          {"email", "ada@example.com"},
          {"userTimezone", "Europe/London"},
          {"accessLevel", "employee"},
          {"organisation", "Acme"},
          {"organisationId", 3},
          {"organizationSettings", settings_object()},
          {"accessToken", "tok"}};
}

std::string user_error_of(const json& value) {
  auto user = deserialize_user(value);
  EXPECT_FALSE(user.has_value()) << value.dump();
  return user ? std::string{} : user.error();
}

TEST(UserRecord, ReadsTheCamelCaseObjectWithNestedSettings) {
  auto user = deserialize_user(camel_user());
  ASSERT_TRUE(user) << user.error();
  EXPECT_EQ(user->id, "42");
  EXPECT_EQ(user->userId, 42u);
  EXPECT_EQ(user->userTimezone, "Europe/London");
  EXPECT_EQ(user->accessToken, "tok");
  ASSERT_TRUE(user->organizationSettings);
  const auto& s = *user->organizationSettings;
  EXPECT_EQ(s.weeklyOff, (std::vector<std::string>{"saturday", "sunday"}));
  EXPECT_EQ(s.callTimeout, 300u);
  EXPECT_TRUE(s.blurScreenshots);
  EXPECT_EQ(s.approveManualTime, "");
  EXPECT_EQ(s.lateHourTimestamp, 1700000000u);
  EXPECT_EQ(s.updatedAt, "2024-02-01");
}

TEST(UserRecord, SnakeCaseAliasesGiveTheSameRecord) {
  const json snake = {{"id", "42"},
                      {"user_id", 42},
                      {"full_name", "Ada Lovelace"},
                      {"email", "ada@example.com"},
                      {"user_timezone", "Europe/London"},
                      {"access_level", "employee"},
                      {"organisation", "Acme"},
                      {"organisation_id", 3},
                      {"organization_settings", settings_object()},
                      {"access_token", "tok"}};
  EXPECT_EQ(deserialize_user(snake).value(), deserialize_user(camel_user()).value());
}

TEST(UserRecord, KeyAndAliasTogetherAreADuplicateNamedByTheCamelCaseKey) {
  auto user = camel_user();
  user["user_id"] = 42;
  EXPECT_EQ(user_error_of(user), "duplicate field `userId`");
  user = camel_user();
  user["user_timezone"] = nullptr;
  EXPECT_EQ(user_error_of(user), "duplicate field `userTimezone`");
}

TEST(UserRecord, OptionalFieldsAbsentOrNullAreNone) {
  for (const bool as_null : {false, true}) {
    auto user = camel_user();
    for (const char* key : {"userTimezone", "organizationSettings", "accessToken"}) {
      if (as_null) user[key] = nullptr;
      else user.erase(key);
    }
    auto read = deserialize_user(user);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->userTimezone);
    EXPECT_FALSE(read->organizationSettings);
    EXPECT_FALSE(read->accessToken);
  }
}

TEST(UserRecord, SettingsUnderTheServiceSpellingAreSkipped) {
  auto user = camel_user();
  user["organisationSettings"] = user["organizationSettings"];
  user.erase("organizationSettings");
  auto read = deserialize_user(user);
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->organizationSettings);
}

TEST(UserRecord, RefusesValuesOfTheWrongKind) {
  const struct {
    const char* key;
    json value;
    const char* error;
  } cases[] = {
      {"id", 42, "invalid type: integer `42`, expected a string"},
      {"userId", "42", "invalid type: string \"42\", expected u64"},
      {"userId", -1, "invalid value: integer `-1`, expected u64"},
      {"userId", 42.5, "invalid type: floating point `42.5`, expected u64"},
      {"organizationSettings", "x", "invalid type: string \"x\", expected struct OrganizationSettings"},
      {"organizationSettings", true, "invalid type: boolean `true`, expected struct OrganizationSettings"},
      {"email", nullptr, "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto user = camel_user();
    user[c.key] = c.value;
    EXPECT_EQ(user_error_of(user), c.error) << c.key;
  }
}

TEST(UserRecord, KeysAreCaseSensitiveAndUnknownKeysAreSkipped) {
  auto user = camel_user();
  user["UserId"] = user["userId"];
  user.erase("userId");
  EXPECT_EQ(user_error_of(user), "missing field `userId`");
  user = camel_user();
  user["extra"] = json::parse(R"({"a":[1,{"b":null}]})");
  EXPECT_TRUE(deserialize_user(user));
  EXPECT_EQ(user_error_of(json::object()), "missing field `id`");
}

TEST(OrganizationSettingsRecord, EveryFieldIsRequiredAndStrictlyTyped) {
  const struct {
    const char* key;
    std::optional<json> value;  // none: the key is removed
    const char* error;
  } cases[] = {
      {"isArchived", std::nullopt, "missing field `isArchived`"},
      {"weekStartsOn", json(nullptr), "invalid type: null, expected a string"},
      {"callTimeout", json(4294967296u), "invalid value: integer `4294967296`, expected u32"},
      {"callTimeout", json(300.0), "invalid type: floating point `300.0`, expected u32"},
      {"callTimeout", json(true), "invalid type: boolean `true`, expected u32"},
      {"weeklyOff", json::parse(R"(["monday",1])"), "invalid type: integer `1`, expected a string"},
      {"approveManualTime", json(false), "invalid type: boolean `false`, expected a string"},
  };
  for (const auto& c : cases) {
    auto user = camel_user();
    if (c.value) user["organizationSettings"][c.key] = *c.value;
    else user["organizationSettings"].erase(c.key);
    EXPECT_EQ(user_error_of(user), c.error) << c.key;
  }
  auto user = camel_user();
  user["organizationSettings"]["callTimeout"] = 4294967295u;
  user["organizationSettings"]["weeklyOff"] = json::array();
  auto read = deserialize_user(user);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->organizationSettings->callTimeout, 4294967295u);
  EXPECT_TRUE(read->organizationSettings->weeklyOff.empty());
}

TEST(UserRecord, ArrayFormsNeedEveryElement) {
  const json array = {"42",   42, "Ada Lovelace", "ada@example.com", nullptr, "employee", "Acme", 3, settings_array(),
                      nullptr};
  auto read = deserialize_user(array);
  ASSERT_TRUE(read) << read.error();
  auto expected = deserialize_user(camel_user()).value();
  expected.userTimezone.reset();
  expected.accessToken.reset();
  EXPECT_EQ(*read, expected);

  auto short_user = array;
  short_user.erase(9);
  EXPECT_EQ(user_error_of(short_user), "invalid length 9, expected struct User with 10 elements");
  auto long_user = array;
  long_user.push_back(nullptr);
  EXPECT_EQ(user_error_of(long_user), "invalid length 11, expected struct User with 10 elements");
  auto short_settings = array;
  short_settings[8].erase(32);
  EXPECT_EQ(user_error_of(short_settings), "invalid length 32, expected struct OrganizationSettings with 33 elements");
}

}  // namespace
}  // namespace velkorin
