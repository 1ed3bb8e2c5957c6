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
      {"c1 \xc2\x9b line\xe2\x80\xa8para\xe2\x80\xa9", R"(c1 \u009b line\u2028para\u2029)"},
      {"Ann \xe2\x80\xaegnp.exe \xe2\x81\xa6x\xe2\x81\xa9 \xe2\x80\x8f", R"(Ann \u202egnp.exe \u2066x\u2069 \u200f)"},
      {"bad \xff\xc3 end", R"(bad \xff\xc3 end)"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(log::escape_controls(text), shown) << shown;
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
