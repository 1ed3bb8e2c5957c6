#include "core/model/sync_config.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using Json = nlohmann::json;

Json config_object() {
  return Json::parse(R"({
    "api_base_url": "http://127.0.0.1:5000", "api_endpoint": "/api/v1/logs/bulk-upload/desktop-activity",
    "sync_interval_minutes": 5, "batch_size": 50, "max_retries": 3, "retry_delay_seconds": 5,
    "cleanup_days": 30, "enabled": true, "parallel_uploads": 1, "auth_method": "BearerToken"
  })");
}

std::string config_error_of(const Json& value) {
  auto config = deserialize_sync_config(value);
  EXPECT_FALSE(config.has_value()) << value.dump();
  return config ? std::string{} : config.error();
}

TEST(SyncConfigJson, ReadsTheObjectAndIgnoresExtraKeys) {
  auto value = config_object();
  value["extra"] = Json::parse(R"([{"x":1}])");
  auto config = deserialize_sync_config(value);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->api_endpoint, "/api/v1/logs/bulk-upload/desktop-activity");
  EXPECT_EQ(config->max_retries, 3u);
  EXPECT_EQ(config->cleanup_days, 30);
  EXPECT_TRUE(config->enabled);
  EXPECT_EQ(config->auth_method, AuthMethod::BearerToken);
}

TEST(SyncConfigJson, TheFirstMissingKeyInDeclarationOrderIsNamed) {
  auto value = config_object();
  value.erase("auth_method");
  EXPECT_EQ(config_error_of(value), "missing field `auth_method`");
  value.erase("api_endpoint");
  EXPECT_EQ(config_error_of(value), "missing field `api_endpoint`");
}

TEST(SyncConfigJson, NumericKinds) {
  const struct {
    const char* key;
    Json value;
    bool ok;
  } cases[] = {
      {"sync_interval_minutes", 5, true},
      {"sync_interval_minutes", 5.0, false},
      {"sync_interval_minutes", -5, false},
      {"sync_interval_minutes", "5", false},
      {"max_retries", 4294967295u, true},
      {"max_retries", 4294967296u, false},
      {"cleanup_days", -1, true},
      {"cleanup_days", 9223372036854775808u, false},
      {"enabled", 1, false},
      {"enabled", "true", false},
  };
  for (const auto& c : cases) {
    auto value = config_object();
    value[c.key] = c.value;
    EXPECT_EQ(deserialize_sync_config(value).has_value(), c.ok) << c.key << "=" << c.value.dump();
  }
  auto value = config_object();
  value["cleanup_days"] = -1;
  EXPECT_EQ(deserialize_sync_config(value)->cleanup_days, -1);
}

TEST(SyncConfigJson, AuthMethodForms) {
  const struct {
    const char* text;
    const char* error;  // nullptr: reads
  } cases[] = {
      {R"("BearerToken")", nullptr},
      {R"({"Cookie":null})", nullptr},
      {R"("bearertoken")", "unknown variant `bearertoken`, expected `BearerToken` or `Cookie`"},
      {R"({"Cookie":true})", "invalid type: boolean `true`, expected unit variant AuthMethod::Cookie"},
      {R"({"Cookie":null,"BearerToken":null})",
       "invalid length 2, expected enum AuthMethod as a map with a single key"},
      {R"({})", "invalid length 0, expected enum AuthMethod as a map with a single key"},
      {"null", "invalid type: null, expected enum AuthMethod"},
      {"[\"Cookie\"]", "invalid type: sequence, expected enum AuthMethod"},
  };
  for (const auto& c : cases) {
    auto method = json::read_text<AuthMethod>(c.text);
    if (c.error) EXPECT_EQ(method ? "" : method.error(), c.error) << c.text;
    else EXPECT_TRUE(method) << c.text << ": " << method.error();
  }
  EXPECT_EQ(json::read_text<AuthMethod>(R"({"Cookie":null})").value(), AuthMethod::Cookie);
}

TEST(SyncConfigJson, ArrayFormHasExactlyTenElements) {
  const Json array = {"http://x", "/e", 5, 50, 3, 5, 30, true, 1, "Cookie"};
  auto object = config_object();
  object["api_base_url"] = "http://x";
  object["api_endpoint"] = "/e";
  object["auth_method"] = "Cookie";
  EXPECT_EQ(deserialize_sync_config(array).value(), deserialize_sync_config(object).value());
  auto nine = array;
  nine.erase(9);
  EXPECT_EQ(config_error_of(nine), "invalid length 9, expected struct SyncConfig with 10 elements");
  auto eleven = array;
  eleven.push_back(1);
  EXPECT_EQ(config_error_of(eleven), "invalid length 11, expected struct SyncConfig with 10 elements");
  EXPECT_EQ(config_error_of(Json("config")), "invalid type: string \"config\", expected struct SyncConfig");
}

}  // namespace
}  // namespace velkorin
