#include "core/base/log.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace velkorin {
namespace {

using log::Stream;

TEST(Log, CaptureTakesEachStreamsTextAsWritten) {
  log::Capture capture;
  log::out("🚀 starting {}\n", 1);
  log::err("❌ failed: {}\n", "disk");
  std::thread([] { log::out("from a worker\n"); }).join();
  log::out("no end");
  EXPECT_EQ(capture.text(Stream::Out), "🚀 starting 1\nfrom a worker\nno end");
  EXPECT_EQ(capture.text(Stream::Err), "❌ failed: disk\n");
  EXPECT_EQ(capture.lines(Stream::Out), (std::vector<std::string>{"🚀 starting 1", "from a worker", "no end"}));
  EXPECT_EQ(capture.lines(Stream::Err), (std::vector<std::string>{"❌ failed: disk"}));
}

TEST(Log, InnerCaptureTakesTheTextUntilItEnds) {
  log::Capture outer;
  {
    log::Capture inner;
    log::out("inner\n");
    EXPECT_EQ(inner.text(Stream::Out), "inner\n");
  }
  log::out("outer\n");
  EXPECT_EQ(outer.text(Stream::Out), "outer\n");
}

TEST(Log, WritesToTheRealStreamsWithoutACapture) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  log::out("to stdout {}\n", "é");
  log::err("to stderr\n");
  std::fflush(stdout);
  std::fflush(stderr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout é\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST(Log, OutsideTextCannotStartALineDriveATerminalOrTurnTextAround) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, é and ✅ stay", "plain text, é and ✅ stay"},
      {"a\nb\r\tc", R"(a\nb\r\tc)"},
      {std::string("nul\0bell", 8) + "\x07" + "esc\x1b[31m del\x7f", R"(nul\x00bell\x07esc\x1b[31m del\x7f)"},
      {"\x01\x1f", R"(\x01\x1f)"},
      // C1 controls from first to last, NEL among them; the no-break space after them stays.
      {"c1 \xc2\x80\xc2\x85\xc2\x9b\xc2\x9f\xc2\xa0.", "c1 \\u0080\\u0085\\u009b\\u009f\xc2\xa0."},
      {"line\xe2\x80\xa8para\xe2\x80\xa9", R"(line\u2028para\u2029)"},
      // Embeddings and overrides, isolates, and the three direction marks.
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae", R"(\u202a\u202b\u202c\u202d\u202e)"},
      {"Ann \xe2\x81\xa6x\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", R"(Ann \u2066x\u2067\u2068\u2069)"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", R"(\u200e\u200f\u061c)"},
      // Their neighbours are ordinary text: zero-width space, narrow no-break space, word joiner.
      {"\xe2\x80\x8b\xe2\x80\xaf\xe2\x81\xa0", "\xe2\x80\x8b\xe2\x80\xaf\xe2\x81\xa0"},
      // An encoded surrogate, an overlong slash and cut sequences are bytes, not characters.
      {"bad \xff\xc3 end \xed\xa0\x80 \xc0\xaf \xe2\x80", R"(bad \xff\xc3 end \xed\xa0\x80 \xc0\xaf \xe2\x80)"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(log::escape_controls(text), shown) << shown;
}

TEST(Log, ExcerptsAreEscapedAndCutWithinTheirLimit) {
  const struct {
    std::string text;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {"short", 10, "short"},
      {std::string(600, 'x'), 10, "xxxxxxxxxx… (600 bytes)"},
      {"aaaaaaaaa\u00e9tail", 10, "aaaaaaaaa… (15 bytes)"},  // é is not split
      {"ab\ncd", 6, R"(ab\ncd)"},
      // The limit holds for the escaped text: an escape is never split either.
      {"abcd\x07", 6, "abcd… (5 bytes)"},
      {"\xe2\x80\xae\xe2\x80\xae", 12, R"(\u202e\u202e)"},
      {"\xe2\x80\xae\xe2\x80\xae", 11, R"(\u202e… (6 bytes))"},
      {"", 10, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(log::escaped_excerpt(c.text, c.limit), c.shown) << c.shown;
}

TEST(Log, RedactUrlKeepsSchemeHostPortAndPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://user:pa55@api.example:8443/v1/login?x=1", "https://api.example:8443/v1/login"},
      {"https://api.example?next=/a@b", "https://api.example"},
      {"https://api.example/p/a@b", "https://api.example/p/a@b"},
      {"https://api.example/a/b?token=secret#frag", "https://api.example/a/b"},
      {"https://api.example/a#x?y", "https://api.example/a"},
      {"https://user@api.example", "https://api.example"},
      {"https://a:b@api.example?q=1", "https://api.example"},
      {"https://u:p?x@api.example/path", "https:…"},  // a password behind a query
      {"http://[::1]:5000/health", "http://[::1]:5000/health"},
      {"https://api.example/a\n✅ b\xe2\x80\xae?q=\x07", R"(https://api.example/a\n✅ b\u202e)"},  // escaped too
      {"https://", "https:…"},
      {"about:blank", "about:…"},
      {"not a url?q=1", "(not a URL)"},
      {"no url at all", "(not a URL)"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(log::redact_url(url), shown) << url;
}

}  // namespace
}  // namespace velkorin
