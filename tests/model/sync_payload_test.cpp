#include "core/model/breaks.hpp"
#include "core/model/browser_event.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

TEST(BreaksToPayload, ParsesIdsAndTheAutoEndFlag) {
  const struct {
    const char* user_id;
    std::int64_t expected;
  } cases[] = {{"123", 123}, {"", 0}, {"12a", 0}, {"+5", 5}, {"-5", -5}, {"9223372036854775808", 0}};
  for (const auto& c : cases) {
    BreakRecord record;
    record.user_id = c.user_id;
    record.org_id = "7";
    record.was_auto_ended = 1;
    const auto out = breaks_to_payload({record});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].user_id, c.expected) << c.user_id;
    EXPECT_EQ(out[0].org_id, 7);
    EXPECT_TRUE(out[0].was_auto_ended);
  }
  BreakRecord manual;
  manual.was_auto_ended = 0;
  EXPECT_FALSE(breaks_to_payload({manual})[0].was_auto_ended);
}

TEST(BreakDataJson, WritesFifteenKeysInOrder) {
  BreakRecord record{.id = "b1",
                     .session_id = "s",
                     .user_id = "42",
                     .org_id = "3",
                     .break_type = "Lunch",
                     .reason = std::nullopt,
                     .project_id = 9,
                     .project_name = "P",
                     .task_id = std::nullopt,
                     .task_name = std::nullopt,
                     .start_time = 100,
                     .end_time = 160,
                     .intended_duration_seconds = 900,
                     .duration_seconds = 60,
                     .was_auto_ended = 0};
  EXPECT_EQ(json::to_json_text(breaks_to_payload({record})),
            R"([{"id":"b1","session_id":"s","user_id":42,"org_id":3,"break_type":"Lunch","reason":null,)"
            R"("project_id":9,"project_name":"P","task_id":null,"task_name":null,"start_time":100,"end_time":160,)"
            R"("intended_duration_seconds":900,"duration_seconds":60,"was_auto_ended":false}])");
}

TEST(BrowserEventsToPayload, NarrowsCountsScalesScrollDepthOnceAndWritesFifteenKeys) {
  BrowserEvent event;
  event.id = "e1";
  event.session_id = "s";
  event.user_id = "42";
  event.timestamp = 1000;
  event.event_type = "page_view";
  event.url = "https://example.com/";
  event.domain = "example.com";
  event.page_title = "Example";
  event.duration = 30;
  event.viewport_width = 2147483648;
  event.viewport_height = 800;
  event.scroll_depth = 0.5;
  event.click_count = -1;

  const auto stored = event;
  const auto sent = scale_browser_events(browser_events_to_payload({event}));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].viewport_width, -2147483648);
  EXPECT_EQ(sent[0].scroll_depth, 50.0);
  EXPECT_EQ(stored.scroll_depth, 0.5);
  EXPECT_EQ(json::to_json_text(sent[0]),
            R"({"id":"e1","session_id":"s","timestamp":1000,"event_type":"page_view","url":"https://example.com/",)"
            R"("domain":"example.com","page_title":"Example","duration":30,"user_agent":null,"referrer":null,)"
            R"("viewport_width":-2147483648,"viewport_height":800,"scroll_depth":50.0,"click_count":-1,)"
            R"("form_interactions":null})");

  event.scroll_depth.reset();
  EXPECT_FALSE(scale_browser_events(browser_events_to_payload({event}))[0].scroll_depth);
}

}  // namespace
}  // namespace velkorin
