#include "core/auth/password_hash.hpp"

#include <gtest/gtest.h>

using namespace velkorin::auth;

namespace {

TEST(PasswordHash, HashesWithBcryptCost12AndVerifies) {
  auto hash = hash_password("correct horse ✓");
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->size(), 60u);
  EXPECT_TRUE(hash->starts_with("$2b$12$"));
  EXPECT_NE(*hash, hash_password("correct horse ✓").value()) << "fresh salt each time";

  EXPECT_EQ(verify_password("correct horse ✓", *hash).value(), true);
  EXPECT_EQ(verify_password("correct horse", *hash).value(), false);
  EXPECT_EQ(verify_password("", *hash).value(), false);
}

TEST(PasswordHash, MalformedHashesAreErrorsNotMismatches) {
  for (const std::string bad : {"", "plain", "$2b$12$short", "$1$abcdefgh$0123456789012345678901"})
    EXPECT_FALSE(verify_password("pw", bad)) << bad;
}

}  // namespace
