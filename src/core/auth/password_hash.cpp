#include "core/auth/password_hash.hpp"

#include <crypt.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace velkorin::auth {

namespace {

// crypt_data is large (about 32 KiB) and holds intermediate secrets: it lives
// on the heap and is wiped after use.
struct CryptData {
  std::unique_ptr<crypt_data> data = std::make_unique<crypt_data>();
  CryptData() { std::memset(data.get(), 0, sizeof(crypt_data)); }
  ~CryptData() { OPENSSL_cleanse(data.get(), sizeof(crypt_data)); }
};

bool is_bcrypt(std::string_view hash) {
  return hash.size() == 60 && (hash.starts_with("$2b$") || hash.starts_with("$2a$") || hash.starts_with("$2y$"));
}

}  // namespace

std::expected<std::string, std::string> hash_password(std::string_view password) {
  if (password.find('\0') != std::string_view::npos)
    return std::unexpected(std::string("password contains a NUL byte"));
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // A null random source asks libxcrypt for fresh bytes from the system.
  if (!crypt_gensalt_rn("$2b$", 12, nullptr, 0, setting, sizeof(setting)))
    return std::unexpected(std::string("cannot generate a salt: ") + std::strerror(errno));
  CryptData work;
  const std::string secret(password);
  const char* hashed = crypt_r(secret.c_str(), setting, work.data.get());
  if (!hashed || hashed[0] == '*') return std::unexpected(std::string("bcrypt hashing failed"));
  return std::string(hashed);
}

std::expected<bool, std::string> verify_password(std::string_view password, std::string_view hash) {
  if (!is_bcrypt(hash)) return std::unexpected(std::string("invalid bcrypt hash"));
  if (password.find('\0') != std::string_view::npos) return false;
  CryptData work;
  const std::string secret(password);
  const std::string setting(hash);
  const char* computed = crypt_r(secret.c_str(), setting.c_str(), work.data.get());
  if (!computed || computed[0] == '*') return std::unexpected(std::string("invalid bcrypt hash"));
  if (std::strlen(computed) != hash.size()) return false;
  // Constant-time comparison: the time taken says nothing about how much matched.
  return CRYPTO_memcmp(computed, hash.data(), hash.size()) == 0;
}

}  // namespace velkorin::auth
