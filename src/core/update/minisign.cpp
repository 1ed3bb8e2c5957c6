#include "core/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace velkorin::update {
namespace {

constexpr std::size_t kSignatureSize = 64;

std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The lines of a key or signature text; a base64-wrapped text is unwrapped first.
std::vector<std::string> text_lines(std::string_view text) {
  std::string plain(text);
  if (!text.starts_with("untrusted comment:")) {
    if (auto decoded = base64_decode(text)) plain = std::move(*decoded);
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < plain.size()) {
    auto end = plain.find('\n', start);
    if (end == std::string::npos) end = plain.size();
    std::string line = plain.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::expected<PublicKey, std::string> parse_public_key(std::string_view text) {
  if (sodium_init() < 0) return std::unexpected(std::string("pubkey: the signature library could not start"));
  const auto lines = text_lines(text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
    return std::unexpected(std::string("invalid pubkey: not a minisign public key"));
  const auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 2 + 8 + 32 || raw->substr(0, 2) != "Ed")
    return std::unexpected(std::string("invalid pubkey: the key line does not decode to an Ed25519 key"));
  PublicKey key;
  std::copy_n(raw->data() + 2, 8, key.key_id.begin());
  std::copy_n(raw->data() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify(const PublicKey& key, std::string_view signature,
                                               std::string_view message) {
  if (sodium_init() < 0) return std::unexpected(std::string("the signature library could not start"));
  const auto lines = text_lines(signature);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with("trusted comment: "))
    return std::unexpected(std::string("the signature is not in minisign form"));
  const auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 2 + 8 + kSignatureSize)
    return std::unexpected(std::string("the signature line does not decode"));
  const std::string algorithm = raw->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return std::unexpected("unknown signature algorithm '" + algorithm + "'");
  if (!std::equal(key.key_id.begin(), key.key_id.end(), reinterpret_cast<const std::uint8_t*>(raw->data() + 2)))
    return std::unexpected(std::string("the signature was made with another key"));
  const auto* sig = reinterpret_cast<const unsigned char*>(raw->data() + 10);

  std::string signed_bytes(message);
  if (algorithm == "ED") {
    signed_bytes.assign(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(signed_bytes.data()), signed_bytes.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
  }
  if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(signed_bytes.data()), signed_bytes.size(),
                                  key.key.data()) != 0)
    return std::unexpected(std::string("the signature does not match the file"));

  const std::string_view trusted = std::string_view(lines[2]).substr(std::string_view("trusted comment: ").size());
  const auto global = base64_decode(lines[3]);
  if (!global || global->size() != kSignatureSize)
    return std::unexpected(std::string("the trusted comment's signature does not decode"));
  std::string bound(raw->data() + 10, kSignatureSize);
  bound += trusted;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(bound.data()), bound.size(),
                                  key.key.data()) != 0)
    return std::unexpected(std::string("the trusted comment's signature does not match"));
  return std::string(trusted);
}

std::expected<SignedRelease, std::string> parse_trusted_comment(std::string_view comment) {
  SignedRelease release;
  std::size_t start = 0;
  while (start <= comment.size()) {
    auto end = comment.find('\t', start);
    if (end == std::string_view::npos) end = comment.size();
    const auto field = comment.substr(start, end - start);
    if (const auto colon = field.find(':'); colon != std::string_view::npos) {
      const auto name = field.substr(0, colon);
      const auto value = field.substr(colon + 1);
      if (name == "version") release.version = value;
      else if (name == "file") release.file = value;
    }
    start = end + 1;
  }
  if (release.version.empty()) return std::unexpected(std::string("the trusted comment names no version"));
  if (release.file.empty()) return std::unexpected(std::string("the trusted comment names no file"));
  return release;
}

}  // namespace velkorin::update
