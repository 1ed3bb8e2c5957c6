#include "core/bridge/browser_events.hpp"

#include "bridge/bridge_fixture.hpp"
#include "core/bridge/message_protocol.hpp"

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

std::vector<std::string> stored(BridgeParts& b) {
  return b.parts.rows(
      "SELECT session_id, event_type, url, domain, page_title, timestamp, duration, "
      "coalesce(user_agent,'-'), coalesce(viewport_width,'-'), coalesce(scroll_depth,'-'), user_id "
      "FROM browser_events ORDER BY created_at, rowid");
}

struct EventCase {
  const char* name;
  const char* payload;
  std::vector<std::string> rows;  // what the store holds afterwards
};

TEST(BrowserEvents, PayloadsBecomeRowsOfTheCurrentSession) {
  const EventCase cases[] = {
      {"visit started",
       R"({"event_type":"visit_started","url":"https://docs.example.org/a?q=1","page_title":"Docs","application_name":"Chrome","timestamp":1700000000,"duration":0,"user_agent":"UA"})",
       {"s1|page_view|https://docs.example.org/a?q=1|docs.example.org|Docs|1700000000|0|-|-|-|42"}},
      {"visit without page title or timestamp",
       R"({"event_type":"visit_ended","url":"https://x.example/","application_name":"Chrome","duration":12})",
       {"s1|page_exit|https://x.example/|x.example||0|12|-|-|-|42"}},
      {"blur keeps its extra fields",
       R"({"event_type":"browser_blur","url":"https://x.example/","window_title":"W","scroll_depth":0.5,"viewport_width":800,"user_agent":"UA"})",
       {"s1|browser_blur|https://x.example/|x.example|W|1772442000|0|UA|800|0.5|42"}},
      {"bad viewport values are absent",
       R"({"event_type":"browser_focus","url":"https://x.example/","viewport_width":-1,"viewport_height":1.5,"timestamp":5})",
       {"s1|browser_focus|https://x.example/|x.example||5|0|-|-|-|42"}},
      {"blur without URL", R"({"event_type":"browser_blur"})", {}},
      {"browser-internal page", R"({"event_type":"visit_started","url":"chrome://settings"})", {}},
      {"blank page", R"({"event_type":"visit_started","url":"about:blank"})", {}},
      {"unknown type", R"({"event_type":"tab_opened","url":"https://x.example/"})", {}},
      {"no type", R"({"url":"https://x.example/"})", {}},
  };
  for (const auto& c : cases) {
    BridgeParts b;
    b.parts.state.logger.CURRENT_SESSION_ID.set("s1");
    auto payload = json::parse(c.payload);
    ASSERT_TRUE(payload) << c.name;
    bridge::handle_browser_event(b.parts.state, *payload);
    EXPECT_EQ(stored(b), c.rows) << c.name;
  }
}

TEST(BrowserEvents, NothingIsStoredWithoutASessionAndAStoreFailureIsReported) {
  BridgeParts b;
  auto payload = json::parse(R"({"event_type":"browser_focus","url":"https://x.example/"})");
  EXPECT_TRUE(bridge::record_browser_activity(b.parts.state, *payload));
  EXPECT_TRUE(stored(b).empty());

  b.parts.state.logger.CURRENT_SESSION_ID.set("s1");
  (void)b.parts.rows("DROP TABLE browser_events");
  EXPECT_FALSE(bridge::record_browser_activity(b.parts.state, *payload));
}

TEST(BrowserEvents, ActivityMessagesRecordOnlyWhileTracking) {
  BridgeParts b;
  b.parts.state.logger.CURRENT_SESSION_ID.set("s1");
  const auto line =
      R"({"event":"activity_data","payload":{"event_type":"visit_started","url":"https://x.example/","timestamp":9}})";
  (void)bridge::process_message(b.services, line);
  EXPECT_TRUE(stored(b).empty());
  b.parts.state.IS_TRACKING = true;
  (void)bridge::process_message(b.services, line);
  EXPECT_EQ(stored(b).size(), 1u);
}

}  // namespace
}  // namespace velkorin::testing
