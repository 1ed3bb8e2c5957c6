#include "core/net/http_client.hpp"
#include "core/base/log.hpp"
#include "standin/standin.hpp"
#include "support/endless_reply.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

using namespace velkorin;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }
  std::string url(std::string_view path) const { return service.base_url() + std::string(path); }

  standin::Service service;
};

TEST_F(HttpClientTest, StatusesAndBodiesComeBackAsTheyAre) {
  service.route("GET", "/teapot", [](const standin::RecordedRequest&) {
    return standin::Reply{.status = 418, .body = "short and stout", .content_type = "text/plain"};
  });
  auto client = net::Client::create();
  ASSERT_TRUE(client);

  auto health = client->get(url("/health"));
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_TRUE(health->ok());
  EXPECT_EQ(nlohmann::json::parse(health->body)["status"], "ok");
  EXPECT_EQ(health->header("Content-Type"), "application/json");

  auto teapot = client->get(url("/teapot"));
  ASSERT_TRUE(teapot);
  EXPECT_EQ(teapot->status, 418);
  EXPECT_FALSE(teapot->ok());
  EXPECT_EQ(teapot->body, "short and stout");

  auto head = client->head(url("/health"));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
}

TEST_F(HttpClientTest, PostsJsonWithItsContentType) {
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  auto reply = client->post_json(url("/echo"), {{"b", 1}, {"a", "x"}}, {{"X-Trace", "t1"}});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404);
  const auto sent = service.requests_to("/echo");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("X-Trace"), "t1");
  EXPECT_EQ(sent[0].json(), (nlohmann::json{{"a", "x"}, {"b", 1}}));
}

TEST_F(HttpClientTest, RefusesHeaderValuesWithControlCharactersBeforeSending) {
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  for (const std::string& bad :
       std::vector<std::string>{"Bearer x\r\nX-Injected: 1", std::string("a\0b", 3), "line\nbreak", "del\x7f"}) {
    auto reply = client->send({.url = url("/health"), .headers = {{"Authorization", bad}}});
    ASSERT_FALSE(reply) << bad;
    EXPECT_EQ(reply.error().kind, net::ErrorKind::InvalidRequest);
    EXPECT_EQ(reply.error().message.find("Bearer"), std::string::npos) << "the value itself is never echoed";
  }
  auto bad_name = client->send({.url = url("/health"), .headers = {{"Bad Name", "v"}}});
  EXPECT_FALSE(bad_name);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(net::is_safe_header_value("Bearer a.b.c\twith tab"));
}

TEST_F(HttpClientTest, TransportFailuresAreTyped) {
  service.script("GET", "/slow", {.hang = true});
  auto client = net::Client::create({.timeout = 5s});
  ASSERT_TRUE(client);

  auto hung = client->send({.url = url("/slow"), .timeout = 200ms});
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().kind, net::ErrorKind::Timeout);
  EXPECT_FALSE(hung.error().message.empty());

  auto refused = client->get("http://127.0.0.1:1/health");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, net::ErrorKind::Connect);

  auto other_scheme = client->get("file:///etc/passwd");
  ASSERT_FALSE(other_scheme);
  EXPECT_EQ(other_scheme.error().kind, net::ErrorKind::InvalidRequest);
}

TEST_F(HttpClientTest, OnlyTheCookieKeepingClientSendsCookiesBack) {
  service.route("GET", "/set", [](const standin::RecordedRequest&) {
    return standin::Reply{.status = 200, .body = "{}", .headers = {{"Set-Cookie", "session=abc; Path=/"}}};
  });
  for (bool keep : {false, true}) {
    service.clear_requests();
    auto client = net::Client::create({.keep_cookies = keep});
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->get(url("/set")));
    ASSERT_TRUE(client->get(url("/health")));
    const auto second = service.requests_to("/health");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].header("Cookie"), keep ? "session=abc" : "") << keep;
  }
}

TEST_F(HttpClientTest, SendsMultipartFormsWithFileNamesAndTypes) {
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  auto reply = client->send(
      {.method = "POST",
       .url = url("/upload"),
       .form = {{.name = "file", .data = "RIFF....WEBP", .filename = "shot.webp", .content_type = "image/webp"},
                {.name = "description", .data = "Screenshot"}}});
  ASSERT_TRUE(reply);
  const auto sent = service.requests_to("/upload");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].form.size(), 2u);
  const auto& file = sent[0].form[0].name == "file" ? sent[0].form[0] : sent[0].form[1];
  const auto& text = sent[0].form[0].name == "file" ? sent[0].form[1] : sent[0].form[0];
  EXPECT_EQ(file.filename, "shot.webp");
  EXPECT_EQ(file.content_type, "image/webp");
  EXPECT_EQ(file.content, "RIFF....WEBP");
  EXPECT_EQ(text.content, "Screenshot");
}

// `text` in gzip form, as a service would send it with "Content-Encoding: gzip".
std::string gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(HttpClientTest, ReplyBodiesAreCappedAfterDecoding) {
  // 64 MiB of JSON white space in about 64 KiB on the wire.
  const std::string bomb = gzip(std::string(64 << 20, ' '));
  service.route("GET", "/bomb", [&](const standin::RecordedRequest&) {
    return standin::Reply{.status = 200, .body = bomb, .headers = {{"Content-Encoding", "gzip"}}};
  });
  const std::string huge_error(8 << 20, 'e');
  service.route("GET", "/huge-error", [&](const standin::RecordedRequest&) {
    return standin::Reply{.status = 500, .body = huge_error, .content_type = "application/octet-stream"};
  });
  auto client = net::Client::create();
  ASSERT_TRUE(client);

  auto inflated = client->get(url("/bomb"));
  ASSERT_FALSE(inflated);
  EXPECT_EQ(inflated.error().kind, net::ErrorKind::TooLarge);
  EXPECT_EQ(inflated.error().message, fmt::format("reply body larger than {} bytes", net::kMaxReplyBody));

  // An error reply stays an answer with its status; only its body is cut.
  auto error = client->get(url("/huge-error"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 500);
  EXPECT_EQ(error->body.size(), net::kMaxReplyBody);

  auto within = client->send({.url = url("/health"), .max_body = 4096});
  ASSERT_TRUE(within);
  EXPECT_TRUE(within->ok());
}

TEST(HttpStreaming, AReplyWithoutASizeIsCutAtTheBoundWhileItStreams) {
  velkorin::testing::EndlessChunkedReply endless;
  auto client = net::Client::create({.timeout = 60s});
  ASSERT_TRUE(client);
  auto reply = client->send({.url = fmt::format("http://127.0.0.1:{}/projects", endless.port()), .max_body = 1 << 20});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, net::ErrorKind::TooLarge);
  EXPECT_EQ(reply.error().message, fmt::format("reply body larger than {} bytes", 1 << 20));
  // The client hung up: what was sent is the bound plus what the socket
  // buffers held, nowhere near the endless body.
  EXPECT_LT(endless.bytes_sent(), std::size_t{64} << 20);
}

TEST_F(HttpClientTest, RequestsCarryingCredentialsNeverFollowRedirects) {
  standin::Service elsewhere;
  ASSERT_TRUE(elsewhere.start());
  for (const auto* method : {"GET", "POST"})
    service.route(method, "/moved", [&](const standin::RecordedRequest&) {
      return standin::Reply{.status = 307, .headers = {{"Location", elsewhere.base_url() + "/health"}}};
    });
  auto client = net::Client::create();
  ASSERT_TRUE(client);
  const net::Request carrying[] = {
      {.method = "POST", .url = url("/moved"), .body = R"({"password":"p"})", .carries_credentials = true},
      {.url = url("/moved"), .headers = {{"Authorization", "Bearer t"}}},
      {.url = url("/moved"), .headers = {{"cookie", "session=s"}}},
  };
  for (const auto& request : carrying) {
    auto reply = client->send(request);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->status, 307);
  }
  EXPECT_TRUE(elsewhere.requests().empty());

  auto plain = client->get(url("/moved"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 200);
  EXPECT_EQ(elsewhere.requests_to("/health").size(), 1u);
}

TEST(HttpRedirects, FromHttpsOnlyHttpsIsFollowed) {
  EXPECT_EQ(net::redirect_protocols("https://api.example/x"), "https");
  EXPECT_EQ(net::redirect_protocols("HTTPS://api.example/x"), "https");
  EXPECT_EQ(net::redirect_protocols("http://127.0.0.1:5000/x"), "http,https");
}

TEST(HttpTexts, StatusTextsAndBodyExcerpts) {
  const std::pair<int, std::string_view> statuses[] = {{200, "200 OK"},
                                                       {401, "401 Unauthorized"},
                                                       {404, "404 Not Found"},
                                                       {500, "500 Internal Server Error"},
                                                       {503, "503 Service Unavailable"},
                                                       {299, "299"}};
  for (const auto& [status, text] : statuses) EXPECT_EQ(net::status_text(status), text);

  EXPECT_EQ(net::body_excerpt("short"), "short");
  EXPECT_EQ(net::body_excerpt(std::string(600, 'x'), 10), "xxxxxxxxxx… (600 bytes)");
  EXPECT_EQ(net::body_excerpt("aaaaaaaaa\u00e9tail", 10), "aaaaaaaaa… (15 bytes)");  // é is not split
}

}  // namespace
