#include "core/model/activity_interval.hpp"
#include "support/sample_records.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velkorin {
namespace {

using testing::sample_interval;

TEST(ActivityIntervalJson, WritesAll39KeysInDeclarationOrder) {
  EXPECT_EQ(serialize_activity_interval(sample_interval()),
            R"({"id":"0b7c6f4e-1111-4222-8333-944445555666","session_id":"20260301_080000_0001_abcdef12",)"
            R"("user_id":"42","device_id":"dev","timestamp":1772352000,)"
            R"("local_timestamp":"2026-03-01T09:00:00+01:00","utc_timestamp":"2026-03-01T08:00:00+00:00",)"
            R"("timezone":"+01:00","application_name":"code","window_title":"main.cpp","page_title":null,)"
            R"("url":"https://example.com/a","domain":null,"url_path":null,"activity_type":"productive",)"
            R"("category":"development","interval_duration":60,"active_duration":50,"idle_duration":10,)"
            R"("keystrokes":120,"mouse_clicks":4,"mouse_moves":300,"window_switches":1,"focus_score":1.0,)"
            R"("productivity_score":0.75,"distraction_level":0.00001,"project_id":9,"project_name":"P",)"
            R"("task_id":null,"task_name":null,"screenshot_path":null,)"
            R"("unusual_patterns":["unusually_high_clicks","intensive_typing"],"tags":[],)"
            R"("notes":"partial_interval_on_stop","synced_to_server":false,"sync_attempts":2,)"
            R"("last_sync_attempt":null,"created_at":1772352001,"updated_at":1772352002})");
}

TEST(ActivityIntervalJson, NoUserNanScoreAndAwkwardTitlesStayValidJson) {
  auto i = sample_interval();
  i.user_id.reset();
  i.focus_score = std::nan("");
  i.window_title = "say \"hi\" \\ now\nЗаголовок";
  const auto text = serialize_activity_interval(i);
  EXPECT_NE(text.find(R"("user_id":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("focus_score":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("window_title":"say \"hi\" \\ now\nЗаголовок")"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(text).size(), 39u);
}

TEST(ActivityIntervalJson, ValueFormListsKeysAlphabetically) {
  const auto value = activity_interval_to_value(sample_interval());
  EXPECT_EQ(value.size(), 39u);
  EXPECT_EQ(value.begin().key(), "active_duration");
  EXPECT_EQ(std::prev(value.end()).key(), "window_title");
  EXPECT_EQ(value.at("distraction_level").get<double>(), 0.00001);
}

TEST(ActivityIntervalJson, ListsAreWrittenAsCompactArrays) {
  EXPECT_EQ(serialize_activity_intervals({}), "[]");
  const auto two = serialize_activity_intervals({sample_interval(), sample_interval()});
  EXPECT_EQ(two, "[" + serialize_activity_interval(sample_interval()) + "," +
                     serialize_activity_interval(sample_interval()) + "]");
  EXPECT_EQ(json_string_list({}), "[]");
  EXPECT_EQ(json_string_list({"unusually_high_clicks", "intensive_typing"}),
            R"(["unusually_high_clicks","intensive_typing"])");
  EXPECT_EQ(json_pair_list({}), "[]");
  EXPECT_EQ(json_pair_list({{"Unknown", 120}, {"chrome", 45}}), R"([["Unknown",120],["chrome",45]])");
}

TEST(IntervalsFromRows, ConvertsStoredColumnsBackWithoutFailing) {
  ActivityIntervalRow row;
  row.id = "a";
  row.user_id = "";
  row.org_id = "";
  row.timestamp = -1;
  row.keystrokes = 4294967297;
  row.mouse_clicks = -1;
  row.project_id = 5;
  row.unusual_patterns = R"(["idle_burst"])";
  row.synced_to_server = 1;
  row.last_sync_attempt = 100;
  for (const char* bad_tags : {"[1,2]", "", "not json", "null", R"(["a"] x)", "{}"}) {
    row.tags = bad_tags;
    const auto intervals = intervals_from_rows({row});
    ASSERT_EQ(intervals.size(), 1u);
    const auto& i = intervals[0];
    EXPECT_TRUE(i.tags.empty()) << bad_tags;
    EXPECT_FALSE(i.user_id);
    EXPECT_EQ(i.timestamp, UINT64_MAX);
    EXPECT_EQ(i.keystrokes, 1u);
    EXPECT_EQ(i.mouse_clicks, UINT32_MAX);
    EXPECT_EQ(i.project_id, 5u);
    EXPECT_EQ(i.unusual_patterns, std::vector<std::string>{"idle_burst"});
    EXPECT_TRUE(i.synced_to_server);
    EXPECT_EQ(i.last_sync_attempt, 100u);
  }
  row.user_id = "42";
  EXPECT_EQ(intervals_from_rows({row})[0].user_id, "42");
}

TEST(ActivityIntervalRows, ListColumnsReadTheSameWhicheverWayTheyAreTakenApart) {
  using List = std::vector<std::string>;
  const std::vector<std::pair<std::string, List>> cases = {
      {"[]", {}},
      {R"(["a","b c"])", {"a", "b c"}},
      {R"(["a\"b"])", {"a\"b"}},         // an escape: the full reader
      {R"([ "a" , "b" ])", {"a", "b"}},  // spacing: the full reader
      {"[\"caf\u00e9\"]", {"caf\u00e9"}},
      {"[\"\xc3\xa9\"]", {"\xc3\xa9"}},  // UTF-8 text
      {R"(["a",])", {}},
      {R"(["a",1])", {}},
      {R"(["a")", {}},
      {"not json", {}},
  };
  for (const auto& [text, list] : cases) EXPECT_EQ(string_list_from_column(text), list) << text;
}

}  // namespace
}  // namespace velkorin
