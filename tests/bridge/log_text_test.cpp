#include "core/bridge/log_text.hpp"

#include <gtest/gtest.h>

namespace velkorin::testing {
namespace {

using namespace std::string_literals;

TEST(LogText, ExcerptsAreEscapedRedactedAndCut) {
  const struct {
    const char* name;
    std::string text;
    std::string excerpt;
  } cases[] = {
      {"plain", R"({"event":"ping"})", R"({"event":"ping"})"},
      {"line ends and tabs", "a\r\nb\tc", R"(a\r\nb\tc)"},
      {"terminal escape and bell", "\x1b[2J\x07\x7f", R"(\x1b[2J\x07\x7f)"},
      {"NUL", "a\0b"s, R"(a\x00b)"},
      {"invalid byte", "a\xff", R"(a\xff)"},
      {"C1 control and line separator",
       "a\xc2\x9b"
       "b\xe2\x80\xa8",
       R"(a\u009bb\u2028)"},
      {"bidirectional controls and direction marks",
       "\xe2\x80\xaegnp.exe \xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
       R"(\u202egnp.exe \u2066x\u2069 \u200e\u200f\u061c)"},
      {"escaped inside a URL too", "https://a.example/\xe2\x80\xae\x1b[2J?t=1", R"(https://a.example/\u202e\x1b[2J)"},
      {"other text kept", "ünï ✓", "ünï ✓"},
      {"URL query and fragment dropped", R"({"url":"https://u:p@bank.example/a?token=s3cret#x"})",
       R"({"url":"https://bank.example/a"})"},
      {"cut with the full size", std::string(250, 'x'), std::string(200, 'x') + "… (250 bytes)"},
      {"cut far beyond the shown part", std::string(100'000, 'y'), std::string(200, 'y') + "… (100000 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(bridge::log_excerpt(c.text), c.excerpt) << c.name;
  // A cut never splits a character or an escape, and the excerpt stays within its limit.
  EXPECT_EQ(bridge::log_excerpt(std::string(199, 'x') + "✓✓✓"), std::string(199, 'x') + "… (208 bytes)");
  EXPECT_EQ(bridge::log_excerpt(std::string(197, 'x') + "\x07"), std::string(197, 'x') + "… (198 bytes)");
}

}  // namespace
}  // namespace velkorin::testing
