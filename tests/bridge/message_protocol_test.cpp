#include "core/bridge/message_protocol.hpp"

#include "bridge/bridge_fixture.hpp"

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

using bridge::process_message;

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
      {R"({"event":"heartbeat","when":{"b":[1,2.5],"a":null}})", false, false,
       R"({"event":"heartbeat_ack","status":"ok","timestamp":{"b":[1,2.5],"a":null}})"},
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
    b.parts.state.IS_TRACKING = c.tracking;
    b.parts.state.LOGIN_STATUS = c.logged_in;
    auto reply = process_message(b.services, c.line);
    ASSERT_TRUE(reply) << c.line << ": " << reply.error();
    EXPECT_EQ(*reply, c.reply) << c.line;
    EXPECT_TRUE(b.registered.empty()) << c.line;
  }
}

TEST(MessageProtocol, LineThatIsNotJsonOrNestsTooDeepGetsNoReply) {
  BridgeParts b;
  for (std::string line : {std::string("hello"), std::string("{\"event\":\"ping\"} trailing"),
                           std::string(200, '[') + std::string(200, ']')}) {
    EXPECT_FALSE(process_message(b.services, line)) << line;
  }
  EXPECT_TRUE(process_message(b.services, R"({"event":"ping"})"));
}

TEST(MessageProtocol, LoginSetsTheFlagAndStartsASessionOnlyWhenNoneIsCurrent) {
  BridgeParts b;
  EXPECT_EQ(*process_message(b.services, R"({"event":"login","payload":null})"),
            R"({"event":"login_status","logged_in":true,"status":"ok"})");
  EXPECT_TRUE(b.parts.state.LOGIN_STATUS);
  EXPECT_TRUE(b.sessions_started.empty());

  (void)process_message(b.services, R"({"event":"login","payload":{"user_id":42}})");
  EXPECT_TRUE(b.sessions_started.empty()) << "a user id that is not text starts nothing";

  (void)process_message(b.services, R"({"event":"login","payload":{"user_id":"42"}})");
  (void)process_message(b.services, R"({"event":"login","payload":{"user_id":"43"}})");
  EXPECT_EQ(b.sessions_started, std::vector<std::string>{"42"}) << "a current session is never replaced";
  EXPECT_EQ(*process_message(b.services, R"({"event":"check_login"})"), R"({"event":"login_status","logged_in":true})");
}

TEST(MessageProtocol, ExtensionRegistrationReportsItsOutcome) {
  BridgeParts b;
  const auto line =
      R"({"event":"register_extension","browser":"Edge","extension_id":"abcdefghijklmnopabcdefghijklmnop"})";
  EXPECT_EQ(
      *process_message(b.services, line),
      R"({"browser":"Edge","event":"extension_registered","extension_id":"abcdefghijklmnopabcdefghijklmnop","success":true})");
  b.registry_error = "disk full";
  EXPECT_EQ(*process_message(b.services, line),
            R"({"error":"disk full","event":"extension_registered","success":false})");
  // app_connected registers too, but its reply never tells the outcome.
  EXPECT_EQ(*process_message(
                b.services,
                R"({"event":"app_connected","browser":"Edge","extension_id":"abcdefghijklmnopabcdefghijklmnop"})"),
            R"({"event":"initial_status","logged_in":false,"status":"ok","tracking":false})");
  EXPECT_EQ(b.registered.size(), 1u);
}

TEST(MessageProtocol, OpenDesktopAppFocusesTheMainWindow) {
  BridgeParts b;
  (void)process_message(b.services, R"({"event":"open_desktop_app"})");
  EXPECT_EQ(b.focused, 1);
}

}  // namespace
}  // namespace velkorin::testing
