#include "core/model/session_files.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

template <class T>
std::string session_files_error_of(std::string_view text) {
  auto result = json::read_text<T>(text);
  EXPECT_FALSE(result.has_value()) << text;
  return result ? std::string{} : result.error();
}

TEST(SyncStatusFile, EmptyMapReadsAndIsWrittenBackAsBraces) {
  auto status = read_sync_status(R"({"synced_sessions":{}})");
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(status->synced_sessions.empty());
  EXPECT_EQ(write_sync_status(*status), "{\n  \"synced_sessions\": {}\n}");
  EXPECT_EQ(session_files_error_of<SyncStatus>("{}"), "missing field `synced_sessions`");
  EXPECT_EQ(session_files_error_of<SyncStatus>(R"({"sessions":{}})"), "missing field `synced_sessions`");
}

TEST(SyncStatusFile, RoundTripsAndLaterDuplicateSessionWins) {
  const SyncStatus status{{{"s1", {-1, true, 3, 4}}, {"s2", {1700000000, false, 0, 18446744073709551615u}}}};
  const auto text = write_sync_status(status);
  EXPECT_EQ(text,
            "{\n"
            "  \"synced_sessions\": {\n"
            "    \"s1\": {\n"
            "      \"synced_at\": -1,\n"
            "      \"archived\": true,\n"
            "      \"intervals_count\": 3,\n"
            "      \"browser_events_count\": 4\n"
            "    },\n"
            "    \"s2\": {\n"
            "      \"synced_at\": 1700000000,\n"
            "      \"archived\": false,\n"
            "      \"intervals_count\": 0,\n"
            "      \"browser_events_count\": 18446744073709551615\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_EQ(read_sync_status(text).value(), status);

  auto repeated = read_sync_status(
      R"({"synced_sessions":{"s":[1,true,1,1],"s":{"synced_at":2,"archived":false,"intervals_count":2,"browser_events_count":2}}})");
  ASSERT_TRUE(repeated) << repeated.error();
  EXPECT_EQ(repeated->synced_sessions.at("s").synced_at, 2);
  EXPECT_EQ(session_files_error_of<SyncStatus>(R"({"synced_sessions":{},"synced_sessions":{}})"),
            "duplicate field `synced_sessions`");
  EXPECT_TRUE(json::read_text<SyncStatus>(R"([{}])"));
}

TEST(SessionSyncInfoJson, RefusesMalformedValues) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"synced_at":1,"intervals_count":1,"browser_events_count":1})", "missing field `archived`"},
      {R"({"synced_at":1,"archived":1,"intervals_count":1,"browser_events_count":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"synced_at":1,"archived":true,"intervals_count":-1,"browser_events_count":1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"synced_at":1,"archived":true,"intervals_count":2.0,"browser_events_count":1})",
       "invalid type: floating point `2.0`, expected u64"},
      {R"([1,true,1])", "invalid length 3, expected struct SessionSyncInfo with 4 elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(session_files_error_of<SessionSyncInfo>(c.text), c.error) << c.text;
  // One bad entry fails the whole file.
  EXPECT_FALSE(read_sync_status(R"({"synced_sessions":{"a":[1,true,1,1],"b":[1,true,1]}})"));
}

TEST(ExtensionRegistryFile, RoundTripsAndChecksEveryEntry) {
  const ExtensionRegistry registry{{{"chrome_abc", {"Chrome", "abc", 18446744073709551615u}}}};
  const auto text = write_extension_registry(registry);
  EXPECT_EQ(text,
            "{\n"
            "  \"extensions\": {\n"
            "    \"chrome_abc\": {\n"
            "      \"browser\": \"Chrome\",\n"
            "      \"extension_id\": \"abc\",\n"
            "      \"last_updated\": 18446744073709551615\n"
            "    }\n"
            "  }\n"
            "}");
  EXPECT_EQ(read_extension_registry(text).value(), registry);
  EXPECT_TRUE(read_extension_registry(
      R"({"extensions":{"x":{"browser":"b","extension_id":"i","last_updated":1,"v":2}},"note":1})"));
  EXPECT_EQ(session_files_error_of<ExtensionRegistry>(R"({"extensions":{"x":{"browser":"b","extension_id":"i"}}})"),
            "missing field `last_updated`");
  EXPECT_EQ(session_files_error_of<ExtensionRegistry>(
                R"({"extensions":{"x":{"browser":"b","extension_id":"i","last_updated":18446744073709551616}}})"),
            "invalid value: integer `18446744073709551616`, expected u64");
  EXPECT_EQ(session_files_error_of<ExtensionRegistry>(R"({"extensions":null})"), "invalid type: null, expected a map");
}

}  // namespace
}  // namespace velkorin
