// Files read ahead are served exactly as they would be otherwise, once each,
// and only our own scripts and style sheets a page links are read ahead.
#include "shell/read_ahead.hpp"

#include <gtest/gtest.h>

namespace velkorin {
const EmbeddedAssets& embedded_test_page();
namespace {

TEST(ReadAhead, TakesTheScriptsAndStyleSheetsOfOurOwnThatThePageLinks) {
  const std::string page = R"(<!doctype html><html><head>
    <link rel="icon" type="image/svg+xml" href="/logo.svg" />
    <script type="module" crossorigin src="/assets/index-A1.js"></script>
    <link rel="modulepreload" crossorigin href="/assets/vendor-B2.js">
    <link rel="stylesheet" crossorigin href="/assets/index-C3.css">
    <link rel="stylesheet" href="https://fonts.example.com/font.css">
    <script src="//cdn.example.com/lib.js"></script>
    <script src="/assets/index-A1.js"></script>
    <script src="/assets/versioned.js?v=2"></script>
    <link rel="stylesheet" href="/assets/theme.css#dark">
    </head><body><img src="/images/logo.png"><a href="/settings">Settings</a></body></html>)";
  EXPECT_EQ(linked_files(page),
            (std::vector<std::string>{"/assets/index-A1.js", "/assets/vendor-B2.js", "/assets/index-C3.css"}));
  EXPECT_TRUE(linked_files(R"(<script src="/assets/cut.js)").empty());
}

TEST(ReadAhead, ServesWhatWouldBeServedOnceEach) {
  const auto& assets = embedded_test_page();
  const std::string policy = "default-src 'self'; script-src 'self'";
  ReadAhead ahead(assets, policy);
  EXPECT_FALSE(ahead.take("/index.html")) << "nothing read ahead yet";

  ahead.start("/index.html");
  for (auto path : {"/index.html", "/assets/app.js"}) {
    const auto expected = serve_embedded(assets, path, policy);
    const auto taken = ahead.take(path);
    ASSERT_TRUE(taken && expected) << path;
    EXPECT_EQ(taken->path, expected->path);
    EXPECT_EQ(taken->content_type, expected->content_type);
    EXPECT_EQ(taken->body, expected->body) << path;
    EXPECT_EQ(taken->policy, expected->policy) << path;
    EXPECT_FALSE(ahead.take(path)) << path << " is taken once; a later request reads it again";
  }
  EXPECT_FALSE(ahead.take("/logo.svg")) << "not a script or style sheet";

  // The next view's load reads its files ahead again.
  ahead.start("/index.html");
  EXPECT_TRUE(ahead.take("/assets/app.js"));
}

}  // namespace
}  // namespace velkorin
