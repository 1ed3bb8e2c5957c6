#include "core/activity/unicode_text.hpp"
#include "core/activity/classification.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace velkorin {
namespace {

// Switches LC_CTYPE to a Turkish locale compiled into a temporary folder for
// the test's lifetime (the machine need not have it installed).
class TurkishLocale {
public:
  TurkishLocale() {
    const auto command =
        fmt::format("localedef -i tr_TR -f UTF-8 '{}' >/dev/null 2>&1", (dir_ / "tr_TR.UTF-8").string());
    if (std::system(command.c_str()) != 0) return;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    active_ = std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr;
  }
  ~TurkishLocale() {
    std::setlocale(LC_CTYPE, previous_.c_str());
    ::unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

private:
  testing::TempDir dir_;
  std::string previous_ = "C";
  bool active_ = false;
};

TEST(UnicodeText, LowerCasingIsTheSameUnderEveryLocale) {
  const std::pair<std::string, std::string> cases[] = {
      {"VIM", "vim"},
      {"İSTANBUL", "i\u0307stanbul"},  // dotted capital I keeps its dot as a combining mark
      {"ΣΗΜΕΙΩΣΕΙΣ", "σημειωσεις"},    // final sigma at the end of a word
      {"Ǆ Straße", "ǆ straße"},
      {"a\xffZ", "a\uFFFDz"},
  };
  const auto check = [&](std::string_view where) {
    for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower_unicode(text), lower) << where << ": " << text;
    EXPECT_EQ(classify_activity("NVIM", ""), (Classification{"productive", "development"})) << where;
  };
  check("C locale");
  TurkishLocale turkish;
  if (!turkish.active()) GTEST_SKIP() << "no Turkish locale could be compiled (localedef and the locales package)";
  check("tr_TR.UTF-8");
}

}  // namespace
}  // namespace velkorin
