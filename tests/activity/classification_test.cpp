#include "core/activity/classification.hpp"
#include "core/activity/browser_info.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

struct ActivityCase {
  const char* application;
  const char* title;
  std::optional<const char*> domain;
  Classification expected;
};

TEST(ClassifyActivity, KeywordGroupsInOrder) {
  const ActivityCase cases[] = {
      {"Code", "main.cpp", {}, {"productive", "development"}},
      {"CODE", "", {}, {"productive", "development"}},
      {"NVIM", "", {}, {"productive", "development"}},            // capitals match "vim"
      {"WINWORD", "report", {}, {"productive", "productivity"}},  // through "word"
      {"slack", "", {}, {"neutral", "communication"}},
      {"spotify", "", {}, {"distracting", "entertainment"}},
      {"explorer", "", {}, {"neutral", "system"}},
      {"iexplore", "", {}, {"neutral", "general"}},
      {"gnome-terminal-server", "", {}, {"neutral", "system"}},
      {"msedge", "Some page", {}, {"neutral", "browsing"}},  // through "edge"
      {"firefox", "Anything at all", {}, {"neutral", "browsing"}},
      {"chrome", "Funny cats - YouTube", {}, {"distracting", "entertainment"}},
      {"chrome", "Funny cats - YOUTUBE", {"github.com"}, {"distracting", "entertainment"}},
      {"chrome", "Pull requests", {"github.com"}, {"productive", "work_tools"}},
      {"mpv", "twitch stream", {}, {"distracting", "entertainment"}},
      {"ΣΗΜΕΙΩΣΕΙΣ-CODE", "", {}, {"productive", "development"}},
      {"xclock", "clock", {}, {"neutral", "general"}},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> domain;
    if (c.domain) domain = *c.domain;
    EXPECT_EQ(classify_activity(c.application, c.title, domain), c.expected) << c.application << " / " << c.title;
  }
}

TEST(ClassifyActivity, LowerCasesWithTheFullUnicodeMapping) {
  // U+212A KELVIN SIGN lower-cases to "k" only under the full mapping.
  EXPECT_EQ(classify_activity("SLAC\u212A", "", std::nullopt), (Classification{"neutral", "communication"}));
  EXPECT_EQ(classify_website("\u212Ahanacademy.org", ""), (Classification{"productive", "learning"}));
  // Invalid UTF-8 never breaks matching of the valid rest.
  EXPECT_EQ(classify_activity("VIM\xff", "\xfe", std::nullopt), (Classification{"productive", "development"}));
}

TEST(ClassifyWebsite, RulesInOrder) {
  const struct {
    const char* domain;
    const char* title;
    Classification expected;
  } cases[] = {
      {"", "whatever", {"neutral", "browser-event"}},
      {"chrome://settings", "", {"neutral", "browser-internal"}},
      {"About:blank", "", {"neutral", "browser-internal"}},
      {"www.reddit.com", "docs", {"distracting", "social_media"}},
      {"docs.google.com", "", {"productive", "work_tools"}},
      {"sheets.google.com", "", {"productive", "work_tools"}},
      {"google.com", "", {"neutral", "browsing"}},
      {"docs.python.org", "", {"productive", "learning"}},
      {"example.org", "Some documentation", {"productive", "learning"}},
      {"example.org", "A TUTORIAL", {"productive", "learning"}},
      {"www.coursera.org", "", {"productive", "learning"}},
      {"en.wikipedia.org", "", {"neutral", "news"}},
      {"example.org", "Morning news", {"neutral", "news"}},
      {"www.bbc.co.uk", "", {"neutral", "news"}},
      {"www.amazon.de", "", {"distracting", "shopping"}},
      {"myshop.example", "", {"distracting", "shopping"}},
      {"example.org", "Home", {"neutral", "browsing"}},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_website(c.domain, c.title), c.expected) << c.domain;
}

TEST(ExtractDomain, HostsAsBrowsersSerialiseThem) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"", "unknown"},
      {"not a url", "unknown"},
      {"https://exa mple.com/", "unknown"},
      {"mailto:someone@example.com", "unknown"},
      {"file:///tmp/x", "unknown"},
      {"about:blank", "browser-internal"},
      {"chrome://", ""},
      {"chrome://extensions/x", "extensions"},
      {"chrome://settings", "settings"},
      {"https://EXAMPLE.com:8443/path?q=1#f", "example.com"},
      {"https://user:secret@host.example/", "host.example"},
      {"  https://padded.example/\n", "padded.example"},
      {"https://BÜCHER.de/x", "xn--bcher-kva.de"},
      {"https://straße.de/", "xn--strae-oqa.de"},
      {"https://例え.テスト/", "xn--r8jz45g.xn--zckzah"},
      {"https://ＥＸＡＭＰＬＥ.com/", "example.com"},
      {"https://b\xff.de/", "unknown"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://127.1/", "127.0.0.1"},
      {"http://2130706433/", "127.0.0.1"},
      {"http://999.1.1.1/", "unknown"},
      {"http://[0:0::1]:80/", "[::1]"},
      {"http://[::FFFF:127.0.0.1]/", "[::ffff:7f00:1]"},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
      {"foo://CaseKept/x", "CaseKept"},
      {"ws://Example.com/", "example.com"},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_domain(c.url), c.expected) << c.url;
}

TEST(ExtractBrowserInfo, UrlDomainAndTitleFromTheWindowTitle) {
  const std::string title = "Docs - https://Docs.Example.com/guide?x=1 - Mozilla Firefox";
  EXPECT_EQ(extract_browser_info("firefox", title),
            (BrowserInfo{"https://Docs.Example.com/guide?x=1", "docs.example.com", title, std::nullopt}));

  // The first piece after Unicode whitespace (here a no-break space) counts;
  // "http://" alone is such a piece.
  EXPECT_EQ(extract_browser_info("chrome", "a\u00A0http:// b").url, "http://");

  // Glued to the word before it: no URL, only the page title.
  EXPECT_EQ(extract_browser_info("chrome", "seehttps://example.com"),
            (BrowserInfo{std::nullopt, std::nullopt, "seehttps://example.com", std::nullopt}));
  EXPECT_EQ(extract_browser_info("chrome", "Inbox"), (BrowserInfo{std::nullopt, std::nullopt, "Inbox", std::nullopt}));
  EXPECT_EQ(extract_browser_info("chrome", "chrome"), BrowserInfo{});
  EXPECT_EQ(extract_browser_info("chrome", ""), BrowserInfo{});
  EXPECT_EQ(extract_browser_info("gedit", "https://example.com notes"), BrowserInfo{});
}

}  // namespace
}  // namespace velkorin
