#include "core/model/activity_interval_data.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velkorin {
namespace {

using Json = nlohmann::json;

const char* const keys[] = {"id",
                            "session_id",
                            "user_id",
                            "device_id",
                            "timestamp",
                            "local_timestamp",
                            "utc_timestamp",
                            "timezone",
                            "application_name",
                            "window_title",
                            "page_title",
                            "url",
                            "domain",
                            "url_path",
                            "activity_type",
                            "category",
                            "interval_duration",
                            "active_duration",
                            "idle_duration",
                            "keystrokes",
                            "mouse_clicks",
                            "mouse_moves",
                            "window_switches",
                            "focus_score",
                            "productivity_score",
                            "distraction_level",
                            "project_id",
                            "project_name",
                            "task_id",
                            "task_name",
                            "screenshot_path",
                            "unusual_patterns",
                            "tags",
                            "notes"};

// Only the 23 required keys.
Json required_only() {
  return Json::parse(R"({
    "id": "i1", "session_id": "s1", "device_id": "d", "timestamp": 1772352000,
    "local_timestamp": "l", "utc_timestamp": "u", "timezone": "+00:00", "application_name": "",
    "window_title": "w", "activity_type": "neutral", "category": "c", "interval_duration": 60,
    "active_duration": 30, "idle_duration": 30, "keystrokes": 1, "mouse_clicks": 2, "mouse_moves": 3,
    "window_switches": 0, "focus_score": 0.5, "productivity_score": 1, "distraction_level": 0,
    "unusual_patterns": [], "tags": ["t"]
  })");
}

std::string error_of(const Json& value) {
  auto data = deserialize_activity_interval_data(value);
  EXPECT_FALSE(data.has_value()) << value.dump();
  return data ? std::string{} : data.error();
}

TEST(ActivityIntervalDataJson, ReadsTheRequiredKeysAloneWithEveryOptionalNone) {
  auto data = deserialize_activity_interval_data(required_only());
  ASSERT_TRUE(data) << data.error();
  EXPECT_FALSE(data->user_id);
  EXPECT_FALSE(data->page_title);
  EXPECT_FALSE(data->project_id);
  EXPECT_FALSE(data->notes);
  EXPECT_EQ(data->application_name, "");
  EXPECT_EQ(data->productivity_score, 1.0);
  EXPECT_EQ(data->tags, std::vector<std::string>{"t"});
}

TEST(ActivityIntervalDataJson, ValueKinds) {
  const struct {
    const char* key;
    Json value;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"user_id", 42, nullptr},
      {"user_id", nullptr, nullptr},
      {"user_id", "42", "invalid type: string \"42\", expected i64"},
      {"keystrokes", 12.0, "invalid type: floating point `12.0`, expected i64"},
      {"keystrokes", -3, nullptr},
      {"timestamp", 9223372036854775808u, "invalid value: integer `9223372036854775808`, expected i64"},
      {"focus_score", 1, nullptr},
      {"focus_score", nullptr, "invalid type: null, expected f64"},
      {"tags", nullptr, "invalid type: null, expected a sequence"},
      {"tags", Json::array(), nullptr},
      {"tags", Json::array({"a", 1}), "invalid type: integer `1`, expected a string"},
      {"session_id", "", nullptr},
  };
  for (const auto& c : cases) {
    auto value = required_only();
    value[c.key] = c.value;
    auto data = deserialize_activity_interval_data(value);
    if (c.error) EXPECT_EQ(data ? "" : data.error(), c.error) << c.key;
    else EXPECT_TRUE(data) << c.key << ": " << data.error();
  }
  auto value = required_only();
  value["user_id"] = 42;
  EXPECT_EQ(deserialize_activity_interval_data(value)->user_id, 42);
}

TEST(ActivityIntervalDataJson, CamelCaseKeysAreSkippedSoTheSnakeCaseOneIsMissing) {
  auto value = required_only();
  value["sessionId"] = value["session_id"];
  value.erase("session_id");
  EXPECT_EQ(error_of(value), "missing field `session_id`");
}

TEST(ActivityIntervalDataJson, AnIntervalRecordReadsOnlyWithoutATextUserId) {
  ActivityInterval interval;
  interval.id = "x";
  interval.focus_score = 0.25;
  auto value = activity_interval_to_value(interval);
  EXPECT_TRUE(deserialize_activity_interval_data(value));
  interval.user_id = "42";
  EXPECT_EQ(error_of(activity_interval_to_value(interval)), "invalid type: string \"42\", expected i64");
}

TEST(ActivityIntervalDataJson, ArrayFormMatchesTheObjectFormAndNeeds34Elements) {
  auto object = required_only();
  object["project_id"] = 5;
  Json array = Json::array();
  for (const char* key : keys) array.push_back(object.contains(key) ? object[key] : Json(nullptr));
  EXPECT_EQ(deserialize_activity_interval_data(array).value(), deserialize_activity_interval_data(object).value());
  auto shorter = array;
  shorter.erase(33);
  EXPECT_EQ(error_of(shorter), "invalid length 33, expected struct ActivityIntervalData with 34 elements");
  auto longer = array;
  longer.push_back(nullptr);
  EXPECT_EQ(error_of(longer), "invalid length 35, expected struct ActivityIntervalData with 34 elements");
}

TEST(ActivityIntervalDataJson, OnlyObjectsAndArraysAreRecords) {
  for (const Json& v : {Json(nullptr), Json(5), Json("x"), Json(true)})
    EXPECT_FALSE(deserialize_activity_interval_data(v));
}

TEST(ActivityIntervalDataJson, WritesAll34KeysAndReadsBack) {
  auto data = deserialize_activity_interval_data(required_only()).value();
  data.keystrokes = -3;
  const auto text = json::to_json_text(data);
  EXPECT_TRUE(text.starts_with(R"({"id":"i1","session_id":"s1","user_id":null,"device_id":"d",)")) << text;
  EXPECT_NE(text.find(R"("keystrokes":-3,)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"("unusual_patterns":[],"tags":["t"],"notes":null})")) << text;
  const auto parsed = Json::parse(text);
  ASSERT_EQ(parsed.size(), 34u);
  EXPECT_EQ(json::read_text<ActivityIntervalData>(text).value(), data);

  data.focus_score = std::nan("");
  EXPECT_NE(json::to_json_text(data).find(R"("focus_score":null)"), std::string::npos);
  EXPECT_FALSE(json::read_text<ActivityIntervalData>(json::to_json_text(data)));
}

TEST(IntervalsToPayload, ParsesTextUserIdsAndKeepsBits) {
  const struct {
    std::optional<std::string> user_id;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"42", 42},
      {"+7", 7},
      {"-7", -7},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {" 1", std::nullopt},
      {"+-1", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases) {
    ActivityInterval i;
    i.user_id = c.user_id;
    i.timestamp = UINT64_MAX;
    i.keystrokes = UINT32_MAX;
    i.project_id = 5;
    i.synced_to_server = true;
    const auto out = intervals_to_payload({i});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].user_id, c.expected) << c.user_id.value_or("(none)");
    EXPECT_EQ(out[0].timestamp, -1);
    EXPECT_EQ(out[0].keystrokes, 4294967295);
    EXPECT_EQ(out[0].project_id, 5);
  }
}

}  // namespace
}  // namespace velkorin
