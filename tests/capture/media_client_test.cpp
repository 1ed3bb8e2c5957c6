#include "capture/upload_fixture.hpp"

#include "core/capture/media_client.hpp"

namespace velkorin::testing {
namespace {

using capture::ApiClient;
using capture::UploadFailure;

TEST_F(UploadTest, EveryStatusBecomesAReplyOrAKindOfFailure) {
  const auto path = media("a.webp");
  const struct {
    standin::Script script;
    std::optional<UploadFailure> kind;
    std::string message;
  } cases[] = {
      {{}, std::nullopt, ""},
      {{.status = 200,
        .body = R"({"success":false,"data":{"id":1,"url":"u","type":"t","fileName":"f","uploadedAt":2}})"},
       std::nullopt,
       ""},
      {{.status = 202, .body = "queued"}, UploadFailure::BadStatus, "Upload failed with status 202 Accepted: queued"},
      {{.status = 204}, UploadFailure::BadStatus, "Upload failed with status 204 No Content: "},
      {{.status = 299}, UploadFailure::BadStatus, "Upload failed with status 299 <unknown status code>: "},
      {{.status = 415}, UploadFailure::BadStatus, "Upload failed with status 415 Unsupported Media Type: "},
      {{.status = 503}, UploadFailure::ServerError, "Upload failed with status 503 Service Unavailable: "},
      {{.status = 401, .body = "whatever"},
       UploadFailure::Unauthorized,
       "Authentication failed. Token may be expired."},
      {{.status = 413}, UploadFailure::TooLarge, "File size exceeds server limit."},
      {{.status = 429}, UploadFailure::RateLimited, "Rate limit exceeded. Please try again later."},
      {{.status = 500, .body = "Authentication failed"},
       UploadFailure::ServerError,
       "Upload failed with status 500 Internal Server Error: Authentication failed"},
      {{.status = 200, .body = R"({"success":true,"data":{"id":1,"url":"u","type":"t","fileName":"f"}})"},
       UploadFailure::BadReply,
       "Failed to parse response: missing field `uploadedAt`"},
      {{.hang = true}, UploadFailure::Timeout, "Request failed: "},
  };
  for (const auto& c : cases) {
    service.clear_scripts();
    service.script("POST", "/api/v1/media/upload", c.script);
    auto client = ApiClient::create(service.base_url(), token, 1s).value();
    auto reply = client.upload_file(path, std::nullopt, {}, std::nullopt);
    if (!c.kind) {
      EXPECT_TRUE(reply) << c.message << (reply ? "" : reply.error().message);
      continue;
    }
    ASSERT_FALSE(reply) << c.message;
    EXPECT_EQ(reply.error().kind, *c.kind) << c.message;
    EXPECT_TRUE(reply.error().message.starts_with(c.message)) << reply.error().message;
  }
  const auto last = uploads().back();
  ASSERT_EQ(last.form.size(), 1u) << "no description and no tags: only the file";
  EXPECT_EQ(last.form[0].filename, "a.webp");
}

TEST_F(UploadTest, UnreadableFilesAndTheHealthProbe) {
  auto client = ApiClient::create(service.base_url(), token).value();
  auto missing = client.upload_file((generated() / "none.webp").string(), std::nullopt, {}, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, UploadFailure::FileUnreadable);
  EXPECT_TRUE(missing.error().message.starts_with("Failed to open file " + (generated() / "none.webp").string()));

  // Nothing listens there: the connection is refused, which says nothing about the file.
  auto nowhere = ApiClient::create("http://127.0.0.1:1", token).value();
  auto refused = nowhere.upload_file(media("b.webp"), std::nullopt, {}, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, UploadFailure::Unreachable);

  EXPECT_TRUE(client.check_health());
  service.script("GET", "/health", {.status = 204});
  EXPECT_TRUE(client.check_health());
  service.script("GET", "/health", {.status = 500});
  EXPECT_FALSE(client.check_health());
}

}  // namespace
}  // namespace velkorin::testing
