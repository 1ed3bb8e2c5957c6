#pragma once
// Test-only release signing: a key pair made for the test run (never stored),
// its public key in the form the updater is configured with, and minisign
// signatures of packages in the form an update manifest carries.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkorin::testing {

class ReleaseSigningKey {
public:
  ReleaseSigningKey();  // a fresh key pair with a random key id

  // The two-line public-key text, base64-encoded.
  std::string public_key() const;
  // The four-line signature of `message`, base64-encoded. `prehashed` signs
  // its BLAKE2b-512 hash ("ED"), else the bytes themselves ("Ed").
  std::string sign(std::string_view message, bool prehashed = true,
                   std::string_view trusted_comment = "timestamp:1767225600\tfile:package") const;

private:
  std::array<std::uint8_t, 8> key_id_{};
  std::array<std::uint8_t, 32> public_{};
  std::array<std::uint8_t, 64> secret_{};
};

std::string base64(std::string_view bytes);

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in `dir`.
struct TestCertificate {
  std::filesystem::path cert;
  std::filesystem::path key;
};
TestCertificate make_test_certificate(const std::filesystem::path& dir);

}  // namespace velkorin::testing
