// A screen recording the program uploads is kept by the stand-in as received,
// listed among the user's recordings ahead of the sample ones, and served as an
// MP4 a web page can play, across a restart too.
#include "core/net/http_client.hpp"
#include "standin/insights.hpp"
#include "standin/received_recordings.hpp"
#include "standin/standin.hpp"
#include "support/checkout_paths.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velkorin::recordings_test {
namespace {

using nlohmann::json;

std::string fixture_chunk() {
  std::ifstream in(std::filesystem::path(velkorin::testing::test_fixtures_folder()) / "media" / "clip.h264",
                   std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Standin {
  explicit Standin(const std::filesystem::path& data) : service({.data_dir = data.string()}) {
    EXPECT_TRUE(standin::add_insight_routes(service, 1001, velkorin::testing::standin_fixtures_folder(), nullptr));
    EXPECT_TRUE(service.start());
  }
  standin::Service service;
};

class StandinRecordings : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = net::Client::create();
    ASSERT_TRUE(made);
    client.emplace(std::move(*made));
    chunk = fixture_chunk();
    ASSERT_FALSE(chunk.empty());
  }

  auto send(const Standin& to, const std::string& path) {
    return client->send(
        {.method = "GET", .url = to.service.base_url() + path, .headers = {{"Authorization", "Bearer a.b.c"}}});
  }

  // The upload as the program sends a chunk: its raw stream under its structured name (the
  // stand-in holds one file per name, so a second chunk needs a name of its own).
  void upload(const Standin& to, const std::string& bytes, const std::string& type = "video/h264",
              int chunk_number = 1) {
    net::Request request{
        .method = "POST",
        .url = to.service.base_url() + "/api/v1/media/upload",
        .headers = {{"Authorization", "Bearer a.b.c"}},
        .form = {
            {.name = "file",
             .data = bytes,
             .filename = fmt::format("3001/1001/2026-03-02/3001_1001_{}_20260302_101500_recording.h264", chunk_number),
             .content_type = type},
            {.name = "description", .data = "Screen recording - Session 1"}}};
    const auto reply = client->send(request);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 201);
  }

  json recordings(const Standin& to) {
    const auto reply = send(to, "/api/v1/media/my/recordings");
    return reply ? json::parse(reply->body, nullptr, false)["data"]["recordings"] : json();
  }

  velkorin::testing::TempDir data;
  std::optional<net::Client> client;
  std::string chunk;
};

TEST_F(StandinRecordings, AReceivedChunkIsListedFirstAndServedAsAPlayableMp4) {
  Standin standin(data.path());
  const auto samples = recordings(standin).size();
  upload(standin, chunk);
  const auto list = recordings(standin);
  ASSERT_EQ(list.size(), samples + 1);
  const auto& received = list[0];
  EXPECT_FALSE(received.contains("sample"));
  EXPECT_TRUE(received["metadata"]["captureTime"].is_number_integer());
  const auto url = received["url"].get<std::string>();
  ASSERT_TRUE(url.starts_with(standin.service.base_url() + std::string(standin::kPlayablePath))) << url;

  const auto video = send(standin, url.substr(standin.service.base_url().size()));
  ASSERT_TRUE(video);
  ASSERT_EQ(video->status, 200);
  // An MP4 file starts with its "ftyp" box; the stream inside is the one received, not re-encoded.
  ASSERT_GE(video->body.size(), 12u);
  EXPECT_EQ(video->body.substr(4, 4), "ftyp");
  EXPECT_NE(video->body.find("avc1"), std::string::npos);
  const auto converted = standin::mp4_of_h264(chunk);
  ASSERT_TRUE(converted);
  EXPECT_EQ(video->body.size(), converted->size());
}

TEST_F(StandinRecordings, KeptRecordingsOutliveARestartAndUnknownOnesAreNotFound) {
  {
    Standin first(data.path());
    upload(first, chunk);
    upload(first, chunk, "video/h264", 2);
    ASSERT_EQ(send(first, std::string(standin::kPlayablePath) + "?n=1")->status, 200);
  }
  Standin again(data.path());
  const auto list = recordings(again);
  ASSERT_GE(list.size(), 2u);
  EXPECT_TRUE(list[0]["url"].get<std::string>().ends_with("?n=2")) << "newest first";
  EXPECT_TRUE(list[1]["url"].get<std::string>().ends_with("?n=1"));
  for (const auto* query : {"?n=2", "?n=1"})
    EXPECT_EQ(send(again, std::string(standin::kPlayablePath) + query)->status, 200);
  for (const auto* query : {"?n=3", "?n=0", "?n=x", ""})
    EXPECT_EQ(send(again, std::string(standin::kPlayablePath) + query)->status, 404) << query;
}

TEST_F(StandinRecordings, AStreamThatIsNotH264IsKeptButNotServed) {
  Standin standin(data.path());
  upload(standin, "not a video stream");
  EXPECT_FALSE(standin::mp4_of_h264("not a video stream"));
  EXPECT_EQ(send(standin, std::string(standin::kPlayablePath) + "?n=1")->status, 404);
}

}  // namespace
}  // namespace velkorin::recordings_test
