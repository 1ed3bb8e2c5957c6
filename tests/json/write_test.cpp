#include "core/json/write.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace velkorin::json {
namespace {

TEST(JsonWriter, FloatsUseTheShortestRoundTripFormWithAFractionForWholeValues) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {0.0000099, "9.9e-6"},
      {1.5e-7, "1.5e-7"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.25e20, "1.25e20"},
      {-1e300, "-1e300"},
      {123456.789, "123456.789"},
      {1.0 / 3.0, "0.3333333333333333"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_double(c.value), c.text);
    EXPECT_EQ(std::strtod(format_double(c.value).c_str(), nullptr), c.value) << c.text;
  }
}

TEST(JsonWriter, NonFiniteNumbersAreWrittenAsNull) {
  Writer w;
  w.begin_array()
      .number(std::nan(""))
      .number(std::numeric_limits<double>::infinity())
      .number(-std::numeric_limits<double>::infinity())
      .end_array();
  EXPECT_EQ(w.text(), "[null,null,null]");
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharactersOnly) {
  EXPECT_EQ(quote("a\"b\\c/d"), R"("a\"b\\c/d")");
  EXPECT_EQ(quote("\b\f\n\r\t"), R"("\b\f\n\r\t")");
  EXPECT_EQ(quote(std::string("\x00\x01\x1f\x7f", 4)), "\"\\u0000\\u0001\\u001f\x7f\"");
  EXPECT_EQ(quote("Привет 日本 😀"), "\"Привет 日本 😀\"");
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(quote("a\xff"
                  "b\xc3"),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
  EXPECT_EQ(quote("\xed\xa0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");  // an encoded surrogate
}

TEST(JsonWriter, CompactLayoutHasNoWhitespaceAndKeepsKeyOrder) {
  Writer w;
  w.begin_object()
      .field("z", 1)
      .field("a", std::optional<std::string>{})
      .field("list", std::vector<std::string>{"x", "y"})
      .field("empty", std::vector<std::string>{})
      .field("neg", -5L)
      .field("big", std::uint64_t{18446744073709551615u})
      .end_object();
  EXPECT_EQ(w.text(), R"({"z":1,"a":null,"list":["x","y"],"empty":[],"neg":-5,"big":18446744073709551615})");
}

TEST(JsonWriter, IndentedLayoutPutsEachMemberOnItsOwnLine) {
  Writer w(Layout::Indented);
  w.begin_object()
      .field("entries", std::vector<std::string>{"a"})
      .field("none", std::vector<std::string>{})
      .key("map")
      .begin_object()
      .end_object()
      .key("nested")
      .begin_object()
      .field("ok", true)
      .end_object()
      .end_object();
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"entries\": [\n"
            "    \"a\"\n"
            "  ],\n"
            "  \"none\": [],\n"
            "  \"map\": {},\n"
            "  \"nested\": {\n"
            "    \"ok\": true\n"
            "  }\n"
            "}");
}

TEST(JsonWriter, GenericValuesComeOutInAscendingKeyOrderWithOurNumberForms) {
  const auto value = nlohmann::json::parse(R"({"b":1e-5,"a":{"y":[1,-2,3.0],"x":"q\u0001"},"c":null})");
  EXPECT_EQ(to_json_text(value), R"({"a":{"x":"q\u0001","y":[1,-2,3.0]},"b":0.00001,"c":null})");
}

TEST(JsonWriter, OrderedValuesKeepTheirInsertionOrder) {
  nlohmann::ordered_json value;
  value["success"] = true;
  value["mode"] = "online";
  value["score"] = 100.0;
  EXPECT_EQ(to_json_text(value), R"({"success":true,"mode":"online","score":100.0})");
}

TEST(JsonWriter, DateTimesAreUtcWithTheShortestFittingFraction) {
  using namespace std::chrono;
  const auto base = sys_days{2026y / March / 1} + 8h;
  const struct {
    nanoseconds fraction;
    const char* text;
  } cases[] = {
      {0ns, "\"2026-03-01T08:00:00Z\""},
      {120ms, "\"2026-03-01T08:00:00.120Z\""},
      {123400us, "\"2026-03-01T08:00:00.123400Z\""},
      {1ns, "\"2026-03-01T08:00:00.000000001Z\""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json_text(sys_time<nanoseconds>{base + c.fraction}), c.text);
  EXPECT_EQ(to_json_text(sys_time<nanoseconds>{sys_days{1969y / December / 31} + 23h + 59min + 59s + 500ms}),
            "\"1969-12-31T23:59:59.500Z\"");
}

}  // namespace
}  // namespace velkorin::json
