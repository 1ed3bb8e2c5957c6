#include "core/base/utf8.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using namespace std::string_literals;

TEST(Utf8, ChecksAndDecodesSequences) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t length;  // 0: not well-formed
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'é', 2},
      {"\xE2\x80\xA8", U'\u2028', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xC0\xAF", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},      // surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xE2\x80", 0, 0},          // truncated
      {"\x80", 0, 0},              // lone continuation byte
      {"\xFF", 0, 0},
  };
  for (const auto& c : cases) {
    const auto cp = utf8_code_point_at(c.text, 0);
    EXPECT_EQ(cp.length, c.length) << c.text;
    EXPECT_EQ(cp.value, c.value) << c.text;
    EXPECT_EQ(utf8_sequence_length(c.text, 0), c.length) << c.text;
    EXPECT_EQ(is_valid_utf8(c.text), c.length == c.text.size()) << c.text;
  }
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("a\0b"s));
}

TEST(Utf8, RepairsEveryBadByteAndNul) {
  EXPECT_EQ(to_valid_utf8("ab\xFF\xE2\x80"
                          "cd"),
            "ab\uFFFD\uFFFD\uFFFDcd");
  EXPECT_EQ(to_valid_utf8("a\0b"s), "a\uFFFDb");
  EXPECT_EQ(to_valid_utf8("Straße \U0001F600"), "Straße \U0001F600");
  EXPECT_EQ(latin1_to_utf8("caf\xE9 \xFF"), "café ÿ");
}

TEST(Utf8, CountsCodePointsAndUtf16Units) {
  EXPECT_EQ(utf8_code_point_count("aé€\U0001F600"), 4u);
  EXPECT_EQ(utf16_length("aé€\U0001F600"), 5u);
  EXPECT_EQ(utf16_length(""), 0u);
}

TEST(Utf8, KnowsUnicodeWhiteSpace) {
  for (char32_t c : {U'\t', U'\v', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u2028',
                     U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'\u180E', U'\0', U'\x08'})
    EXPECT_FALSE(is_unicode_white_space(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace velkorin
