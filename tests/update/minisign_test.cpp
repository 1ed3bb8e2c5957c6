#include "core/update/minisign.hpp"
#include "support/release_signing.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace velkorin::update {
namespace {

using testing::ReleaseSigningKey;

TEST(Minisign, VerifiesBothFormsAndRefusesAnythingElse) {
  const ReleaseSigningKey signer;
  const ReleaseSigningKey stranger;
  const auto key = parse_public_key(signer.public_key());
  ASSERT_TRUE(key) << key.error();
  const std::string package = "package bytes";

  EXPECT_TRUE(verify(*key, signer.sign(package, true), package));
  EXPECT_TRUE(verify(*key, signer.sign(package, false), package));

  // A trusted comment changed after signing breaks the second signature.
  auto decoded_lines = [](const std::string& b64) {
    std::string text;
    std::size_t length = 0;
    text.resize(b64.size());
    sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), b64.data(), b64.size(), nullptr,
                      &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    text.resize(length);
    return text;
  };
  std::string comment_changed = decoded_lines(signer.sign(package));
  comment_changed.replace(comment_changed.find("file:package"), 12, "file:another");

  struct Case {
    const char* what;
    std::string signature;
    std::string message;
    const char* error;
  };
  const Case refused[] = {
      {"tampered package", signer.sign(package), "package bytez", "does not match the file"},
      {"another key", stranger.sign(package), package, "another key"},
      {"trusted comment changed", comment_changed, package, "trusted comment"},
      {"not a signature", "garbage", package, "minisign form"},
  };
  for (const auto& c : refused) {
    auto result = verify(*key, c.signature, c.message);
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error().find(c.error), std::string::npos) << c.what << ": " << result.error();
  }
}

TEST(Minisign, KeyThatDoesNotDecodeNamesThePubkey) {
  for (const char* text : {"", "bm90IGEga2V5", "untrusted comment: x\nRWQ=\n"}) {
    auto key = parse_public_key(text);
    ASSERT_FALSE(key) << text;
    EXPECT_NE(key.error().find("pubkey"), std::string::npos) << key.error();
  }
}

}  // namespace
}  // namespace velkorin::update
