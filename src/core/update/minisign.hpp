#pragma once
// Checks a release's signature before anything of it is used. Keys and
// signatures are in the minisign text forms (each optionally base64-wrapped
// as a whole, as update manifests carry them): Ed25519 over the file itself
// ("Ed") or over its BLAKE2b-512 hash ("ED"), plus a second signature that
// binds the trusted comment to the first.
//
//   auto key = update::parse_public_key(config_text);         // "... pubkey ..." on failure
//   if (auto ok = update::verify(*key, signature_text, bytes); !ok) refuse(ok.error());
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velkorin::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The two-line public-key text, or that text base64-encoded. The error text
// names the "pubkey" so callers can tell a set-up fault from a bad download.
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);

// Verifies `signature` (the four-line signature text, or that text
// base64-encoded) over `message`: the key id must be ours, the signature must
// verify, and so must the one over the trusted comment, which is returned.
std::expected<std::string, std::string> verify(const PublicKey& key, std::string_view signature,
                                               std::string_view message);

// What a release's trusted comment says it is. The comment is minisign's
// tab-separated "name:value" fields, e.g.
// "timestamp:1767225600\tfile:velkorin-linux-x86_64\tversion:0.5.0"; a release
// must name its version and its file.
struct SignedRelease {
  std::string version;
  std::string file;
};
std::expected<SignedRelease, std::string> parse_trusted_comment(std::string_view comment);

}  // namespace velkorin::update
