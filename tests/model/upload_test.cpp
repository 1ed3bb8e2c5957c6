#include "core/model/upload.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using namespace std::chrono;

const auto eight_utc = sys_time<nanoseconds>{sys_days{2026y / March / 1} + 8h};

template <class T>
std::string upload_error_of(std::string_view text) {
  auto result = json::read_text<T>(text);
  EXPECT_FALSE(result.has_value()) << text;
  return result ? std::string{} : result.error();
}

TEST(PendingUploadJson, ReadsObjectsWithAnyOffsetAndOptionalMetadata) {
  auto entry = json::read_text<PendingUpload>(
      R"({"retry_count":2,"file_type":"Recording","created_at":"2026-03-01T10:00:00+02:00",)"
      R"("file_path":"/data/generated/a.h264","later_version_key":{"x":[1]}})");
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry->file_type, UploadFileType::Recording);
  EXPECT_EQ(entry->created_at, eight_utc);
  EXPECT_EQ(entry->retry_count, 2u);
  EXPECT_FALSE(entry->metadata);

  auto with_null = json::read_text<PendingUpload>(R"(["p","Screenshot","2026-03-01T08:00:00Z",0,null])");
  ASSERT_TRUE(with_null) << with_null.error();
  EXPECT_FALSE(with_null->metadata);
}

TEST(PendingUploadJson, RefusesMalformedEntries) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"file_path":"p","file_type":"screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":0})",
       "unknown variant `screenshot`, expected one of `Screenshot`, `Recording`, or `RecordingMetadata`"},
      {R"({"file_path":"p","file_type":{"Recording":1},"created_at":"2026-03-01T08:00:00Z","retry_count":0})",
       "invalid type: integer `1`, expected unit variant UploadFileType::Recording"},
      {R"({"file_path":"p","file_type":"Screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"file_path":"p","file_type":"Screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"file_path":"p","file_type":"Screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":1.0})",
       "invalid type: floating point `1.0`, expected u32"},
      {R"({"file_path":"p","file_type":"Screenshot","created_at":"yesterday","retry_count":0})",
       "invalid RFC 3339 date-time: \"yesterday\""},
      {R"({"file_path":"p","file_path":"q","file_type":"Screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":0})",
       "duplicate field `file_path`"},
      {R"({"file_path":"p","file_type":"Screenshot","created_at":"2026-03-01T08:00:00Z","retry_count":0,"metadata":{}})",
       "missing field `tags`"},
      {R"(["p","Screenshot","2026-03-01T08:00:00Z",0])",
       "invalid length 4, expected struct PendingUpload with 5 elements"},
      {R"(["p","Screenshot","2026-03-01T08:00:00Z",0,null,1])",
       "invalid length 6, expected struct PendingUpload with 5 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(upload_error_of<PendingUpload>(c.text), c.error) << c.text;
  EXPECT_EQ(json::read_text<UploadFileType>(R"({"Recording":null})").value(), UploadFileType::Recording);
  EXPECT_FALSE(json::read_text<UploadFileType>(R"({"Recording":null,"Screenshot":null})"));
}

TEST(UploadMetadataJson, OnlyTagsAreRequired) {
  auto metadata = json::read_text<UploadMetadata>(R"({"tags":[]})");
  ASSERT_TRUE(metadata) << metadata.error();
  EXPECT_EQ(*metadata, UploadMetadata{});
}

TEST(UploadQueueFile, RoundTripsEntriesInOrderToTheNanosecond) {
  const std::vector<PendingUpload> queue{
      {"/q/a.webp", UploadFileType::Screenshot, eight_utc + 123400us, 0,
       UploadMetadata{"Screenshot 1", {"auto", "screen"}, "code", "main.cpp \"x\"", "2026/03/01/a.webp"}},
      {"/q/b.json", UploadFileType::RecordingMetadata, eight_utc + 1ns, 4294967295u, std::nullopt},
  };
  const auto text = write_upload_queue(queue);
  EXPECT_EQ(text,
            "[\n"
            "  {\n"
            "    \"file_path\": \"/q/a.webp\",\n"
            "    \"file_type\": \"Screenshot\",\n"
            "    \"created_at\": \"2026-03-01T08:00:00.123400Z\",\n"
            "    \"retry_count\": 0,\n"
            "    \"metadata\": {\n"
            "      \"description\": \"Screenshot 1\",\n"
            "      \"tags\": [\n"
            "        \"auto\",\n"
            "        \"screen\"\n"
            "      ],\n"
            "      \"app_name\": \"code\",\n"
            "      \"window_title\": \"main.cpp \\\"x\\\"\",\n"
            "      \"structured_filename\": \"2026/03/01/a.webp\"\n"
            "    }\n"
            "  },\n"
            "  {\n"
            "    \"file_path\": \"/q/b.json\",\n"
            "    \"file_type\": \"RecordingMetadata\",\n"
            "    \"created_at\": \"2026-03-01T08:00:00.000000001Z\",\n"
            "    \"retry_count\": 4294967295,\n"
            "    \"metadata\": null\n"
            "  }\n"
            "]");
  EXPECT_EQ(read_upload_queue(text).value(), queue);
  EXPECT_EQ(write_upload_queue({}), "[]");
  EXPECT_TRUE(read_upload_queue("[]\n")->empty());
  EXPECT_FALSE(read_upload_queue(R"([{"file_path":"p"}])"));
}

TEST(UploadQueueFile, JoinedEntryTextsAreTheWholeFileText) {
  const std::vector<PendingUpload> all{
      {"/q/a.webp", UploadFileType::Screenshot, eight_utc + 123400us, 0,
       UploadMetadata{"Shot\n1", {"auto", "screen"}, "code", "main.cpp \"x\" \xff", "2026/03/01/a.webp"}},
      {"/q/b.json", UploadFileType::RecordingMetadata, eight_utc + 1ns, 4294967295u, std::nullopt},
      {"/q/c.h264", UploadFileType::Recording, eight_utc, 2, UploadMetadata{}},
  };
  for (std::size_t n = 0; n <= all.size(); ++n) {
    const std::vector<PendingUpload> queue(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<std::string> texts;
    for (const auto& entry : queue) texts.push_back(write_upload_queue_entry(entry));
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    EXPECT_EQ(join_upload_queue(views), write_upload_queue(queue)) << n << " entries";
  }
}

TEST(UploadQueueFile, DamagedTextsAreRefusedWithAnErrorNeverACrash) {
  const auto text =
      write_upload_queue({{"/q/a.webp", UploadFileType::Screenshot, eight_utc, 1,
                           UploadMetadata{std::nullopt, {"t"}, std::nullopt, std::nullopt, std::nullopt}}});
  for (std::size_t length = 0; length + 1 < text.size(); ++length) {
    auto cut = read_upload_queue(text.substr(0, length));
    EXPECT_FALSE(cut) << length;
    if (!cut) {
      EXPECT_FALSE(cut.error().empty());
    }
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const char c : {'\0', '"', '{', ']', '9', '\xff'}) {
      auto damaged = text;
      damaged[at] = c;
      auto result = read_upload_queue(damaged);
      if (!result) {
        EXPECT_FALSE(result.error().empty());
      }
    }
  }
}

TEST(UploadResponseJson, ReadsTheReplyStrictly) {
  auto reply = read_upload_response(
      R"({"success":true,"data":{"id":7,"url":"https://cdn/x","type":"image","fileName":"x.webp","uploadedAt":-5}} )"
      "\n");
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->data, (MediaAsset{7, "https://cdn/x", "image", "x.webp", -5}));
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"success":true,"data":null})", "invalid type: null, expected struct MediaAsset"},
      {R"({"success":true,"data":{"id":2147483648,"url":"","type":"","fileName":"","uploadedAt":0}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"success":true,"data":{"id":"7","url":"","type":"","fileName":"","uploadedAt":0}})",
       "invalid type: string \"7\", expected i32"},
      {R"({"success":true,"data":{"id":7,"url":"","type":"","fileName":"","uploadedAt":"2026-03-01"}})",
       "invalid type: string \"2026-03-01\", expected i64"},
      {R"({"success":true,"data":{"id":7,"url":"","type":"","file_name":"","uploadedAt":0}})",
       "missing field `fileName`"},
      {R"({"success":1,"data":[7,"","","",0]})", "invalid type: integer `1`, expected a boolean"},
      {R"({"success":true,"data":[7,"","","",0]} x)", "trailing characters at line 1, column 40"},
  };
  for (const auto& c : cases) EXPECT_EQ(upload_error_of<UploadResponse>(c.text), c.error) << c.text;
}

}  // namespace
}  // namespace velkorin
