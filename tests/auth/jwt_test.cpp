#include "core/auth/jwt.hpp"
#include "standin/standin.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velkorin;
using namespace velkorin::auth;

namespace {

std::string token_with_payload(std::string_view payload) { return "h." + std::string(payload) + ".s"; }

TEST(Base64Url, AcceptsOnlyCanonicalUrlSafeText) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> decoded;
  } cases[] = {
      {"-_8=", "\xfb\xff"},                            // minus and underscore are 62 and 63
      {"+/8=", std::nullopt},                          // the standard alphabet is not accepted
      {"YQ==", "a"},          {"YR==", std::nullopt},  // stray bits in the last symbol
      {"YWI=", "ab"},         {"Y===", std::nullopt},  // one symbol alone never decodes
      {"YQ=a", std::nullopt},                          // padding in the middle
      {"YWJj", "abc"},        {"", ""},
  };
  for (const auto& c : cases) {
    auto got = decode_base64url(c.text);
    if (c.decoded) {
      ASSERT_TRUE(got) << c.text << ": " << got.error();
      EXPECT_EQ(*got, *c.decoded) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
}

TEST(TokenClaims, ExpiryIsStrictAboutFormAndTime) {
  const std::int64_t now = 1'800'000'000;
  EXPECT_TRUE(is_token_valid(standin::make_token("a@x", now + 1), now));
  EXPECT_FALSE(is_token_valid(standin::make_token("a@x", now), now)) << "exp equal to now has expired";
  EXPECT_FALSE(is_token_valid(standin::make_token({{"exp", 1.7e9 + 1e9}}), now)) << "exponent form";
  EXPECT_FALSE(is_token_valid(standin::make_token({{"exp", "1900000000"}}), now));
  EXPECT_FALSE(is_token_valid(standin::make_token({{"exp", 18446744073709551615ull}}), now)) << "beyond int64";
  EXPECT_FALSE(is_token_valid(standin::make_token(nlohmann::json::array({1, 2})), now));
  EXPECT_FALSE(is_token_valid(token_with_payload("e*J9"), now)) << "not base64url";
  EXPECT_FALSE(is_token_valid("a.b", now));
}

TEST(TokenClaims, EmailFromTokenReportsEachFailure) {
  EXPECT_EQ(email_from_token(standin::make_token("User.Name@Example.com", 1)).value_or(""), "User.Name@Example.com");
  // Payload lengths of 4n+2 and 4n+3 decode once padded: {"email":"a"} is 15 bytes, 20 symbols; {"email":"ab"} 16
  // -> 22.
  EXPECT_EQ(email_from_token(token_with_payload("eyJlbWFpbCI6ImFiIn0")).value_or(""), "ab");

  struct Case {
    std::string token;
    std::string error_start;
  } cases[] = {
      {"only.one", "Invalid token format"},
      {"a.b.c.d", "Invalid token format"},
      {token_with_payload("eyJlbWFpbCI6ImFiIn0xy"), "Failed to decode token: "},  // length 4n+1
      {token_with_payload("_w"), "Failed to parse token payload: "},              // 0xFF is not UTF-8
      {token_with_payload("bm90IGpzb24"), "Failed to parse JSON: "},              // "not json"
      {standin::make_token({{"email", 5}}), "Email not found in token"},
      {standin::make_token(nlohmann::json::array()), "Email not found in token"},
  };
  for (const auto& c : cases) {
    auto got = email_from_token(c.token);
    ASSERT_FALSE(got) << c.token;
    EXPECT_TRUE(got.error().starts_with(c.error_start)) << c.token << " -> " << got.error();
  }
}

}  // namespace
