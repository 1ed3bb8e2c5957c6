#include "core/bridge/message_protocol.hpp"

#include "bridge/bridge_fixture.hpp"

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

// The reply to one line on a connection of its own, or what refused it.
std::string reply_to(BridgeParts& b, std::string_view line, bridge::Conversation& conversation) {
  auto reply = bridge::process_message(b.services, line, conversation);
  return reply ? reply->text : "<not JSON: " + reply.error() + ">";
}
std::string reply_to(BridgeParts& b, std::string_view line) {
  bridge::Conversation conversation;
  return reply_to(b, line, conversation);
}

struct ReplyCase {
  const char* line;
  bool tracking;
  bool logged_in;
  const char* reply;
};

TEST(MessageProtocol, RepliesByEventWithSortedCompactKeys) {
  const ReplyCase cases[] = {
      {R"({"event":"ping"})", false, false, R"({"event":"pong","reply":"pong"})"},
      {R"({"event":"PING"})", false, false, R"({"received":"PING","status":"ok"})"},
      {R"({"event":"heartbeat"})", false, false, R"({"event":"heartbeat_ack","status":"ok","timestamp":0})"},
      {R"({"event":"heartbeat","when":"t-1"})", false, false,
       R"({"event":"heartbeat_ack","status":"ok","timestamp":"t-1"})"},
      {R"({"event":"heartbeat","when":{"b":[1,2.5,{"y":1,"x":2}],"a":null}})", false, false,
       R"({"event":"heartbeat_ack","status":"ok","timestamp":{"a":null,"b":[1,2.5,{"x":2,"y":1}]}})"},
      {R"({"event":"heartbeat","when":{"a":1,"a":2}})", false, false, R"({"error":"key `a` given more than once"})"},
      {R"({"event":"heartbeat","when":[{"k":1,"k":1}]})", false, false, R"({"error":"key `k` given more than once"})"},
      {R"({"event":"ping","event":"register_extension","browser":"Chrome","extension_id":"x"})", false, false,
       R"({"error":"key `event` given more than once"})"},
      {R"({"event":"check_login"})", false, true, R"({"event":"login_status","logged_in":true})"},
      {R"({"event":"check_tracking"})", true, false, R"({"event":"tracking_status","tracking":true})"},
      {R"({"event":"activity_data","payload":{}})", false, false,
       R"({"message":"Activity logging is currently disabled","status":"tracking_not_active","tracking":false})"},
      {R"({"event":"activity_data"})", true, false, R"({"status":"activity_recorded","tracking":true})"},
      {R"({"event":"app_connected"})", true, true,
       R"({"event":"initial_status","logged_in":true,"status":"ok","tracking":true})"},
      {R"({"event":"open_desktop_app"})", false, false, R"({"status":"launched_or_focused"})"},
      {R"({"event":"register_extension","browser":"Chrome"})", false, false,
       R"({"error":"Missing browser or extension_id","event":"extension_registered","success":false})"},
      {R"({"event":"register_extension","browser":"Chrome","extension_id":7})", false, false,
       R"({"error":"Missing browser or extension_id","event":"extension_registered","success":false})"},
      {R"({"event":"login"})", false, false, R"({"error":"missing payload"})"},
      {R"([1,2])", false, false, R"({"error":"no event field"})"},
      {R"(5)", false, false, R"({"error":"no event field"})"},
      {R"({"event":3})", false, false, R"({"error":"no event field"})"},
      {R"({"event":"ünïcode ✓"})", false, false, R"({"received":"ünïcode ✓","status":"ok"})"},
  };
  for (const auto& c : cases) {
    BridgeParts b;
    b.parts.state.is_tracking = c.tracking;
    b.parts.state.login_status = c.logged_in;
    EXPECT_EQ(reply_to(b, c.line), c.reply) << c.line;
    EXPECT_TRUE(b.registered.empty()) << c.line;
  }
}

TEST(MessageProtocol, LineThatIsNotJsonOrNestsTooDeepGetsNoReply) {
  BridgeParts b;
  bridge::Conversation conversation;
  for (std::string line : {std::string("hello"), std::string("{\"event\":\"ping\"} trailing"),
                           std::string(200, '[') + std::string(200, ']'), std::string("{\"event\":\"ping\"}\0x", 18),
                           std::string("\xEF\xBB\xBF{\"event\":\"ping\"}")}) {
    EXPECT_FALSE(bridge::process_message(b.services, line, conversation)) << line;
  }
  EXPECT_TRUE(bridge::process_message(b.services, R"({"event":"ping"})", conversation));
}

TEST(MessageProtocol, LoginIsTakenOnlyForTheSignedInUserAndNeverReplacesASession) {
  constexpr auto refused =
      R"({"error":"login refused: not the user signed in to the program","event":"login_status","logged_in":false})";
  BridgeParts b;
  // Signed out: no user id is taken, the signed-in user's included.
  EXPECT_EQ(reply_to(b, R"({"event":"login","payload":{"user_id":"42"}})"), refused);
  EXPECT_FALSE(b.parts.state.login_status);

  b.parts.state.login_status = true;  // user 42 is signed in to the program
  const char* others[] = {R"({"event":"login","payload":null})", R"({"event":"login","payload":{"user_id":42}})",
                          R"({"event":"login","payload":{"user_id":"43"}})",
                          R"({"event":"login","payload":{"user_id":"42 "}})"};
  for (const auto* line : others)
    EXPECT_EQ(
        reply_to(b, line),
        R"({"error":"login refused: not the user signed in to the program","event":"login_status","logged_in":true})")
        << line;
  EXPECT_TRUE(b.sessions_started.empty());

  EXPECT_EQ(reply_to(b, R"({"event":"login","payload":{"user_id":"42"}})"),
            R"({"event":"login_status","logged_in":true,"status":"ok"})");
  (void)reply_to(b, R"({"event":"login","payload":{"user_id":"42"}})");
  EXPECT_EQ(b.sessions_started, std::vector<std::string>{"42"}) << "a current session is never replaced";
  EXPECT_EQ(reply_to(b, R"({"event":"check_login"})"), R"({"event":"login_status","logged_in":true})");
}

TEST(MessageProtocol, StoredBrowserEventsArePacedPerConnection) {
  BridgeParts b;
  b.parts.state.is_tracking = true;
  b.parts.state.logger.current_session_id.set("s1");
  const auto line =
      R"({"event":"activity_data","payload":{"event_type":"visit_started","url":"https://x.example/","timestamp":9}})";
  constexpr auto stored = R"({"status":"activity_recorded","tracking":true})";
  constexpr auto too_many = R"({"error":"too many browser events: at most 50 a second per connection"})";
  const auto rows = [&] { return b.parts.rows("SELECT count(*) FROM browser_events").at(0); };
  bridge::Conversation flooding, other;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(reply_to(b, line, flooding), stored) << i;
  EXPECT_EQ(reply_to(b, line, flooding), too_many);
  EXPECT_EQ(reply_to(b, R"({"event":"ping"})", flooding), R"({"event":"pong","reply":"pong"})")
      << "other messages are not paced";
  EXPECT_EQ(reply_to(b, line, other), stored) << "another connection has its own pace";
  EXPECT_EQ(rows(), "51");
  b.parts.clock.advance(std::chrono::milliseconds(100));  // room for five more
  for (int i = 0; i < 5; ++i) EXPECT_EQ(reply_to(b, line, flooding), stored) << i;
  EXPECT_EQ(reply_to(b, line, flooding), too_many);
  EXPECT_EQ(rows(), "56");
}

TEST(MessageProtocol, ExtensionRegistrationReportsItsOutcome) {
  BridgeParts b;
  const auto line =
      R"({"event":"register_extension","browser":"Edge","extension_id":"abcdefghijklmnopabcdefghijklmnop"})";
  EXPECT_EQ(
      reply_to(b, line),
      R"({"browser":"Edge","event":"extension_registered","extension_id":"abcdefghijklmnopabcdefghijklmnop","success":true})");
  b.registry_error = "disk full";
  EXPECT_EQ(reply_to(b, line), R"({"error":"disk full","event":"extension_registered","success":false})");
  // app_connected registers too, but its reply never tells the outcome.
  EXPECT_EQ(
      reply_to(b, R"({"event":"app_connected","browser":"Edge","extension_id":"abcdefghijklmnopabcdefghijklmnop"})"),
      R"({"event":"initial_status","logged_in":false,"status":"ok","tracking":false})");
  EXPECT_EQ(b.registered.size(), 1u);
}

TEST(MessageProtocol, OpenDesktopAppFocusesTheMainWindow) {
  BridgeParts b;
  (void)reply_to(b, R"({"event":"open_desktop_app"})");
  EXPECT_EQ(b.focused, 1);
}

}  // namespace
}  // namespace velkorin::testing
