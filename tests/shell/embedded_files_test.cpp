#include "shell/embedded_files.hpp"
#include "core/platform/files.hpp"
#include "support/fixtures.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace velkorin {
const EmbeddedAssets& embedded_test_page();
namespace {

const std::string kFixtures = (velkorin::testing::fixtures_dir() / "frontend").string();

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

TEST(EmbeddedFiles, HoldEveryFileByteForByte) {
  const auto& assets = embedded_test_page();
  // Without a policy to write into it, a page is served as it was built too.
  for (auto path : {"/index.html", "/assets/app.js", "/logo.svg", "/images/logo.svg"})
    EXPECT_EQ(serve_embedded(assets, path, "").value().body, read_file(kFixtures + path).value()) << path;
  // Identical files share one stream.
  const auto same = [&](std::string_view p) {
    for (const auto& f : assets.files)
      if (f.path == p) return f.brotli.data();
    return static_cast<const char*>(nullptr);
  };
  EXPECT_EQ(same("/logo.svg"), same("/images/logo.svg"));
}

TEST(EmbeddedFiles, RequestsResolveToFilesOrThePage) {
  const auto& assets = embedded_test_page();
  struct Case {
    std::string request, found, type;
  };
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/settings", "/index.html", "text/html"},
      {"/analytics/", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/assets/app.js", "/assets/app.js", "text/javascript"},
      {"/assets/missing.js", "/index.html", "text/html"},  // the engine then refuses it as a script
      {"/%6Cogo.svg", "/logo.svg", "image/svg+xml"},
      {"/images/logo.svg", "/images/logo.svg", "image/svg+xml"},
  };
  for (const auto& c : cases) {
    auto served = serve_embedded(assets, c.request, "script-src 'self';");
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.found) << c.request;
    EXPECT_EQ(served->content_type, c.type) << c.request;
    EXPECT_EQ(served->policy.has_value(), c.found.ends_with(".html")) << c.request;
  }
  EXPECT_FALSE(serve_embedded(EmbeddedAssets{}, "/", ""));
}

TEST(EmbeddedFiles, PagePolicyListsScriptHashesThenInlineHashes) {
  const auto& assets = embedded_test_page();
  const auto js = read_file(kFixtures + "/assets/app.js").value();
  const std::string script_hash = sha256_source(js);
  const std::string inline_hash = sha256_source("window.inlineHashedRan = true;");
  const std::string empty_hash = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
  EXPECT_EQ(hashes_for_page(assets, "/index.html"), (std::vector<std::string>{script_hash, inline_hash, empty_hash}));
  EXPECT_EQ(hashes_for_page(assets, "/other.html"), std::vector<std::string>{script_hash});

  auto served = serve_embedded(assets, "/settings", "default-src 'self'; script-src 'self'; object-src 'none';");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->policy, "default-src 'self'; script-src 'self' " + script_hash + " " + inline_hash + " " +
                                empty_hash + "; object-src 'none';");
}

TEST(EmbeddedFiles, PolicyGainsSelfOrAScriptDirectiveWhenMissing) {
  EXPECT_EQ(policy_with_hashes("default-src 'self'; script-src 'unsafe-eval';", {"'sha256-x'"}),
            "default-src 'self'; script-src 'self' 'unsafe-eval' 'sha256-x';");
  EXPECT_EQ(policy_with_hashes("default-src 'self';", {"'sha256-x'"}),
            "default-src 'self'; script-src 'self' 'sha256-x';");
}

TEST(EmbeddedFiles, PageCarriesTheRunTimePolicyInItsMetaElement) {
  const std::string policy = "default-src 'self'; connect-src 'self' https://svc.example; frame-ancestors 'none';";
  const std::string meta = R"(<meta http-equiv="Content-Security-Policy" content=")";
  struct Case {
    std::string page, expected;
  };
  const Case cases[] = {
      // The build's policy is replaced; frame-ancestors, which a meta element cannot carry, is left out.
      {"<head>" + meta + "connect-src 'self'\" /><title>t</title>",
       "<head>" + meta + "default-src 'self'; connect-src 'self' https://svc.example;\" /><title>t</title>"},
      {"<head><title>no policy</title>", "<head><title>no policy</title>"},
      {"<head>" + meta + "unterminated", "<head>" + meta + "unterminated"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_page_policy(c.page, policy), c.expected) << c.page;
  // Nothing in the policy can leave the attribute.
  EXPECT_EQ(with_page_policy(meta + "x\">", "a\"<b&;"), meta + "a&quot;&lt;b&amp;;\">");
}

}  // namespace
}  // namespace velkorin
