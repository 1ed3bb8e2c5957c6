#include "core/json/read.hpp"

#include "core/json/date_time.hpp"

#include <gtest/gtest.h>

namespace velkorin::json {
namespace {

struct Sample {
  std::string name;
  std::uint32_t count = 0;
  std::optional<std::string> note;
};

Status read_value(const Value& v, Sample& out) {
  static constexpr std::array fields{field<&Sample::name>("name", "title"), field<&Sample::count>("count"),
                                     field<&Sample::note>("note")};
  return read_record(v, out, "Sample", fields);
}

using SampleMap = std::map<std::string, Sample>;

template <class T>
std::string error_of(std::string_view text) {
  auto result = read_text<T>(text);
  EXPECT_FALSE(result.has_value()) << text;
  return result ? std::string{} : result.error();
}

TEST(JsonReader, IntegerKindsTakeOnlyIntegersWithinTheirRange) {
  const struct {
    const char* text;
    bool u32, u64, i32, i64;
  } cases[] = {
      {"5", true, true, true, true},
      {"0", true, true, true, true},
      {"-1", false, false, true, true},
      {"4294967295", true, true, false, true},
      {"4294967296", false, true, false, true},
      {"2147483647", true, true, true, true},
      {"-2147483648", false, false, true, true},
      {"-2147483649", false, false, false, true},
      {"9223372036854775807", false, true, false, true},
      {"9223372036854775808", false, true, false, false},
      {"-9223372036854775808", false, false, false, true},
      {"18446744073709551615", false, true, false, false},
      {"18446744073709551616", false, false, false, false},
      {"5.0", false, false, false, false},
      {"5e0", false, false, false, false},
      {"\"5\"", false, false, false, false},
      {"true", false, false, false, false},
      {"null", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_text<std::uint32_t>(c.text).has_value(), c.u32) << c.text;
    EXPECT_EQ(read_text<std::uint64_t>(c.text).has_value(), c.u64) << c.text;
    EXPECT_EQ(read_text<std::int32_t>(c.text).has_value(), c.i32) << c.text;
    EXPECT_EQ(read_text<std::int64_t>(c.text).has_value(), c.i64) << c.text;
  }
  EXPECT_EQ(*read_text<std::int64_t>("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*read_text<std::uint64_t>("18446744073709551615"), UINT64_MAX);
}

TEST(JsonReader, ErrorsDescribeWhatWasFoundAndWhatWasExpected) {
  EXPECT_EQ(error_of<std::uint64_t>("\"5\""), "invalid type: string \"5\", expected u64");
  EXPECT_EQ(error_of<std::uint64_t>("5.0"), "invalid type: floating point `5.0`, expected u64");
  EXPECT_EQ(error_of<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(error_of<std::uint64_t>("-5"), "invalid value: integer `-5`, expected u64");
  EXPECT_EQ(error_of<std::uint64_t>("18446744073709551616"),
            "invalid value: integer `18446744073709551616`, expected u64");
  EXPECT_EQ(error_of<bool>("1"), "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(error_of<std::string>("null"), "invalid type: null, expected a string");
  EXPECT_EQ(error_of<std::vector<std::string>>("[\"a\",1]"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(error_of<Sample>("\"x\""), "invalid type: string \"x\", expected struct Sample");
}

TEST(JsonReader, FloatsTakeAnyNumber) {
  EXPECT_EQ(*read_text<double>("1"), 1.0);
  EXPECT_EQ(*read_text<double>("-2"), -2.0);
  EXPECT_EQ(*read_text<double>("0.25"), 0.25);
  EXPECT_EQ(*read_text<double>("18446744073709551616"), 18446744073709551616.0);
  EXPECT_FALSE(read_text<double>("\"1\"").has_value());
  EXPECT_FALSE(read_text<double>("null").has_value());
}

TEST(JsonReader, RecordObjectFormSkipsUnknownKeysAndNamesTheFirstMissingOne) {
  auto sample = read_text<Sample>(R"({"extra":{"deep":[1,{"x":null}]},"count":3,"name":"n"})");
  ASSERT_TRUE(sample) << sample.error();
  EXPECT_EQ(sample->name, "n");
  EXPECT_EQ(sample->count, 3u);
  EXPECT_FALSE(sample->note);
  EXPECT_EQ(error_of<Sample>("{}"), "missing field `name`");
  EXPECT_EQ(error_of<Sample>(R"({"name":"n"})"), "missing field `count`");
  EXPECT_EQ(error_of<Sample>(R"({"Name":"n","count":1})"), "missing field `name`");
  // A wrong value is reported even when a required key is missing too.
  EXPECT_EQ(error_of<Sample>(R"({"count":"1"})"), "invalid type: string \"1\", expected u32");
  EXPECT_EQ(error_of<Sample>(R"({"name":"n","count":1,"note":5})"), "invalid type: integer `5`, expected a string");
}

TEST(JsonReader, ARepeatedKeyOrAliasFailsARecordButTheLaterEntryWinsInAMap) {
  EXPECT_EQ(error_of<Sample>(R"({"name":"a","count":1,"name":"b"})"), "duplicate field `name`");
  EXPECT_EQ(error_of<Sample>(R"({"title":"a","count":1,"name":"b"})"), "duplicate field `name`");
  EXPECT_EQ(error_of<Sample>(R"({"name":"a","count":1,"note":null,"note":"x"})"), "duplicate field `note`");
  auto map = read_text<SampleMap>(
      R"({"k":{"name":"first","count":1},"j":{"name":"j","count":2},"k":{"name":"second","count":3}})");
  ASSERT_TRUE(map) << map.error();
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at("k").name, "second");
  EXPECT_EQ(error_of<SampleMap>(R"({"k":{"name":"a"}})"), "missing field `count`");
  EXPECT_EQ(error_of<SampleMap>("[]"), "invalid type: sequence, expected a map");
}

TEST(JsonReader, RecordArrayFormNeedsExactlyOneElementPerField) {
  auto sample = read_text<Sample>(R"(["n",2,null])");
  ASSERT_TRUE(sample) << sample.error();
  EXPECT_EQ(sample->count, 2u);
  EXPECT_FALSE(sample->note);
  EXPECT_EQ(error_of<Sample>(R"(["n",2])"), "invalid length 2, expected struct Sample with 3 elements");
  EXPECT_EQ(error_of<Sample>(R"(["n",2,null,4])"), "invalid length 4, expected struct Sample with 3 elements");
  EXPECT_EQ(error_of<Sample>(R"([2,"n",null])"), "invalid type: integer `2`, expected a string");
}

TEST(JsonReader, AWholeTextIsOneValueFollowedOnlyByWhitespace) {
  EXPECT_TRUE(read_text<std::uint32_t>(" \t\r\n7 \t\r\n"));
  EXPECT_EQ(error_of<std::uint32_t>("7 x"), "trailing characters at line 1, column 3");
  EXPECT_FALSE(read_text<std::uint32_t>("7 8"));
  EXPECT_FALSE(read_text<std::uint32_t>(""));
  EXPECT_FALSE(read_text<std::uint32_t>("7\f"));
  EXPECT_FALSE(read_text<std::string>("\"a\xff\""));  // not UTF-8
  EXPECT_FALSE(read_text<Sample>(R"({"name":"n","count":1)"));
  // Bytes the library would stop at or skip, for both readers.
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    const char* error;
  } unread[] = {
      {"{\"event\":\"ping\"}\0{\"event\":\"login\"}"sv, "NUL byte at offset 16"},
      {"7\0"sv, "NUL byte at offset 1"},
      {"\0"sv, "NUL byte at offset 0"},
      {"\"a\0b\""sv, "NUL byte at offset 2"},
      {"\xEF\xBB\xBF{\"event\":\"ping\"}"sv, "byte-order mark before the value"},
  };
  for (const auto& c : unread) {
    EXPECT_EQ(parse(c.text).error(), c.error) << c.text;
    EXPECT_EQ(parse_json(c.text).error(), c.error) << c.text;
  }
  EXPECT_TRUE(parse("\"\\u0000\""sv)) << "an escaped NUL inside a string is fine";
}

TEST(JsonReader, NestingDeeperThanTheLimitIsRefusedWithoutCrashing) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(parse(deep).error(), "recursion limit exceeded");
  nlohmann::json nested = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) nested = nlohmann::json::array({nested});
  EXPECT_EQ(from_nlohmann(nested).error(), "recursion limit exceeded");
  EXPECT_TRUE(parse(std::string(max_depth, '[') + std::string(max_depth, ']')));
}

TEST(JsonReader, LibraryDocumentsAreBoundedTheSameWay) {
  std::string deep_objects;
  for (int i = 0; i < 300000; ++i) deep_objects += R"({"a":)";
  for (const auto& text :
       {std::string(300000, '['), std::string(max_depth + 1, '[') + std::string(max_depth + 1, ']'), deep_objects})
    EXPECT_EQ(parse_json(text).error(), "recursion limit exceeded");
  auto deepest = parse_json(std::string(max_depth, '[') + std::string(max_depth, ']'));
  ASSERT_TRUE(deepest);
  EXPECT_EQ(deepest->dump().size(), 2 * max_depth);
  EXPECT_EQ(parse_json(R"({"b":1,"a":[2.5,null]})"), (nlohmann::json{{"a", {2.5, nullptr}}, {"b", 1}}));
  EXPECT_EQ(parse_json("7 x").error(), "trailing characters at line 1, column 3");
}

TEST(JsonReader, ParsedValuesKeepEveryMemberInTheOrderGiven) {
  auto value = parse(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(value);
  const auto& members = *value->object();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
}

TEST(JsonReader, DateTimesReadWithAnyOffsetAndBecomeUtc) {
  using namespace std::chrono;
  const auto eight = sys_days{2026y / March / 1} + 8h;
  const struct {
    const char* text;
    sys_time<nanoseconds> expected;
  } good[] = {
      {"2026-03-01T10:00:00+02:00", eight},
      {"2026-03-01T08:00:00Z", eight},
      {"2026-03-01 08:00:00z", eight},
      {"2026-03-01t03:30:00-04:30", eight},
      {"2026-03-01T08:00:00.123456789Z", eight + 123456789ns},
      {"2026-03-01T08:00:00.5Z", eight + 500ms},
      {"2026-03-01T08:00:00.1234567891Z", eight + 123456789ns},
      {"2024-02-29T00:00:00Z", sys_days{2024y / February / 29}},
  };
  for (const auto& c : good) {
    auto t = parse_rfc3339(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(*t, c.expected) << c.text;
  }
  for (const char* bad : {"2026-03-01T08:00:00", "2026-03-01", "2025-02-29T00:00:00Z", "2026-13-01T00:00:00Z",
                          "2026-03-01T24:00:00Z", "2026-03-01T08:00:00.Z", "2026-03-01T08:00:00+0200",
                          "2026-03-01T08:00:00Z ", "2026-3-01T08:00:00Z", "0001-01-01T00:00:00Z", ""}) {
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
  }
  EXPECT_EQ(error_of<sys_time<nanoseconds>>("1700000000"),
            "invalid type: integer `1700000000`, expected an RFC 3339 date-time");
}

}  // namespace
}  // namespace velkorin::json
