#include "core/bridge/browser_events.hpp"

#include "bridge/bridge_fixture.hpp"
#include "core/bridge/message_protocol.hpp"

#include <fmt/format.h>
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
    b.parts.state.logger.current_session_id.set("s1");
    auto payload = json::parse(c.payload);
    ASSERT_TRUE(payload) << c.name;
    EXPECT_TRUE(bridge::handle_browser_event(b.parts.state, *payload)) << c.name;
    EXPECT_EQ(stored(b), c.rows) << c.name;
  }
}

TEST(BrowserEvents, IntegersBeyondTheirColumnAreRefusedNotWrapped) {
  const struct {
    const char* fields;
    const char* outcome;  // the error, or the stored timestamp|duration|viewport_width
  } cases[] = {
      {R"("timestamp":18446744073709551615)", "`timestamp` is out of range (at most 9223372036854775807)"},
      {R"("timestamp":9223372036854775808)", "`timestamp` is out of range (at most 9223372036854775807)"},
      {R"("timestamp":123456789012345678901234567890)", "`timestamp` is out of range (at most 9223372036854775807)"},
      {R"("timestamp":9223372036854775807)", "9223372036854775807|0|-"},
      {R"("duration":9223372036854775808)", "`duration` is out of range (at most 9223372036854775807)"},
      {R"("viewport_width":4294967296)", "`viewport_width` is out of range (at most 4294967295)"},
      {R"("click_count":18446744073709551616)", "`click_count` is out of range (at most 4294967295)"},
      {R"("viewport_width":4294967295,"timestamp":5)", "5|0|4294967295"},
      {R"("timestamp":-5)", "1772442000|0|-"},  // not a non-negative integer: absent, as a wrong type is
  };
  for (const auto& c : cases) {
    BridgeParts b;
    b.parts.state.logger.current_session_id.set("s1");
    auto payload =
        json::parse(fmt::format(R"({{"event_type":"browser_focus","url":"https://x.example/",{}}})", c.fields));
    ASSERT_TRUE(payload) << c.fields;
    const auto handled = bridge::handle_browser_event(b.parts.state, *payload);
    const auto rows = b.parts.rows("SELECT timestamp, duration, coalesce(viewport_width,'-') FROM browser_events");
    EXPECT_EQ(handled ? (rows.empty() ? "<no row>" : rows.at(0)) : handled.error(), c.outcome) << c.fields;
    if (!handled) {
      EXPECT_TRUE(rows.empty()) << c.fields;
    }
  }
}

TEST(BrowserEvents, NothingIsStoredWithoutASessionAndAStoreFailureIsReported) {
  BridgeParts b;
  auto payload = json::parse(R"({"event_type":"browser_focus","url":"https://x.example/"})");
  EXPECT_TRUE(bridge::record_browser_activity(b.parts.state, *payload));
  EXPECT_TRUE(stored(b).empty());

  b.parts.state.logger.current_session_id.set("s1");
  (void)b.parts.rows("DROP TABLE browser_events");
  EXPECT_FALSE(bridge::record_browser_activity(b.parts.state, *payload));
}

TEST(BrowserEvents, ActivityMessagesRecordOnlyWhileTracking) {
  BridgeParts b;
  b.parts.state.logger.current_session_id.set("s1");
  const auto line =
      R"({"event":"activity_data","payload":{"event_type":"visit_started","url":"https://x.example/","timestamp":9}})";
  bridge::Conversation conversation;
  (void)bridge::process_message(b.services, line, conversation);
  EXPECT_TRUE(stored(b).empty());
  b.parts.state.is_tracking = true;
  (void)bridge::process_message(b.services, line, conversation);
  EXPECT_EQ(stored(b).size(), 1u);
  // A refused event says why in the reply.
  auto refused = bridge::process_message(
      b.services,
      R"({"event":"activity_data","payload":{"event_type":"visit_started","url":"https://x.example/","timestamp":18446744073709551615}})",
      conversation);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, R"x({"error":"`timestamp` is out of range (at most 9223372036854775807)"})x");
  EXPECT_EQ(stored(b).size(), 1u);
}

}  // namespace
}  // namespace velkorin::testing
