// The page's REST requests as the program makes them: to the service it signs
// in to only, with the page's token and body, and read no further than the
// page's bound.
#include "core/commands/service_commands.hpp"
#include "core/net/page_request.hpp"
#include "support/auth_fixture.hpp"
#include "support/command_harness.hpp"
#include "support/endless_reply.hpp"

using nlohmann::json;

namespace velkorin {
namespace {

class ServiceRequestTest : public auth::testing::AuthFixture {
protected:
  void SetUp() override {
    AuthFixture::SetUp();
    commands::attach_service_commands(h.registry, context);
  }
  json request(json args) { return h.value("service_request", std::move(args)); }

  velkorin::testing::CommandHarness h;
};

TEST_F(ServiceRequestTest, SendsThePagesRequestToTheServiceAndHandsBackItsReply) {
  service.route("PATCH", "/api/v1/me", [](const standin::RecordedRequest& r) {
    return standin::Reply{.status = 201,
                          .body = R"({"saved":)" + r.body + "}",
                          .headers = {{"Set-Cookie", "refreshToken=rt-1"}, {"X-Trace", "a"}, {"X-Trace", "b"}}};
  });
  auto reply = request({{"method", "PATCH"},
                        {"path", "/me?fields=a%20b"},
                        {"authorization", "Bearer eyJ.t"},
                        {"contentType", "application/json"},
                        {"body", R"({"fullName":"Dana"})"}});
  EXPECT_EQ(reply["status"], 201) << reply.dump();
  EXPECT_EQ(json::parse(reply["body"].get<std::string>()), json::parse(R"({"saved":{"fullName":"Dana"}})"));
  EXPECT_EQ(reply["headers"]["x-trace"], "a, b");
  EXPECT_EQ(reply["headers"]["content-type"], "application/json");
  for (const auto* withheld : {"set-cookie", "content-encoding", "content-length"})
    EXPECT_FALSE(reply["headers"].contains(withheld)) << withheld;

  const auto sent = service.requests_to("/api/v1/me");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "fields=a%20b");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer eyJ.t");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");

  // An error reply is an answer: its status and body are the page's to read.
  service.route("GET", "/api/v1/me", [](const standin::RecordedRequest&) {
    return standin::Reply::json(503, {{"message", "down"}});
  });
  auto refused = request({{"method", "GET"}, {"path", "/me"}});
  EXPECT_EQ(refused["status"], 503) << refused.dump();
  EXPECT_EQ(refused["body"], R"({"message":"down"})");
}

TEST_F(ServiceRequestTest, RefusesWhatCouldLeaveTheRestBaseAndSendsNothing) {
  const struct {
    const char* method;
    const char* path;
    const char* refusal;
  } cases[] = {
      {"GET", "me", "A page request outside the service was refused: it does not start with \"/\""},
      {"GET", "@elsewhere.example/me", "A page request outside the service was refused: it does not start with \"/\""},
      {"GET", "/../auth/login/desktop",
       "A page request outside the service was refused: it holds a \".\" or \"..\" segment"},
      {"GET", "/logs/%2E%2e/%2e%2E/x",
       "A page request outside the service was refused: it holds a \".\" or \"..\" segment"},
      {"GET", "/logs/./x", "A page request outside the service was refused: it holds a \".\" or \"..\" segment"},
      {"GET", "/me\\..\\x",
       "A page request outside the service was refused: it holds a space, a control character, a backslash or a \"#\""},
      {"GET", "/me#x",
       "A page request outside the service was refused: it holds a space, a control character, a backslash or a \"#\""},
      {"GET", "/me\r\nHost: elsewhere",
       "A page request outside the service was refused: it holds a space, a control character, a backslash or a \"#\""},
      {"TRACE", "/me", "The method 'TRACE' is not one the page may use"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(request({{"method", c.method}, {"path", c.path}}), json({{"failed", c.refusal}})) << c.path;
  // Dots inside a name or in the query are no segment.
  service.route("GET", "/api/v1/files/a..b", [](const standin::RecordedRequest&) { return standin::Reply{}; });
  EXPECT_EQ(request({{"method", "GET"}, {"path", "/files/a..b?next=../x"}})["status"], 200);
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(ServiceRequestTest, AReplyPastTheBoundIsCutThereAndARequestWithoutAReplyFails) {
  velkorin::testing::EndlessChunkedReply endless;
  env.set("API_BASE_URL", fmt::format("http://127.0.0.1:{}", endless.port()));
  context.net.request_timeout = std::chrono::seconds(60);
  EXPECT_EQ(request({{"method", "GET"}, {"path", "/logs/attendance/heartbeat"}}), json({{"tooLarge", true}}));
  // The program hung up at the bound: what went out is the bound and what
  // the sockets' buffers held, not the endless body.
  EXPECT_LT(endless.bytes_sent(), net::kMaxPageReply + (std::size_t{16} << 20));

  take_service_away();
  auto unanswered = request({{"method", "GET"}, {"path", "/me"}});
  ASSERT_TRUE(unanswered.contains("failed")) << unanswered.dump();
  EXPECT_NE(unanswered["failed"].get<std::string>().find("connect"), std::string::npos) << unanswered.dump();
}

TEST(PageReply, ABodyAtTheBoundIsHandedOverAndOneByteMoreIsNot) {
  const std::string at_bound(net::kMaxPageReply, ' ');
  EXPECT_EQ(net::page_reply(net::Response{.status = 200, .body = at_bound})["body"].get<std::string>().size(),
            net::kMaxPageReply);
  EXPECT_EQ(net::page_reply(net::Response{.status = 200, .body = at_bound + " "}), json({{"tooLarge", true}}));
  EXPECT_EQ(net::page_reply(net::Response{.status = 503, .body = at_bound + " "}),
            json({{"status", 503}, {"headers", json::object()}, {"body", ""}}));
}

}  // namespace
}  // namespace velkorin
