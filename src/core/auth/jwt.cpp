#include "core/auth/jwt.hpp"

#include "core/base/utf8.hpp"
#include "core/json/value.hpp"
#include "core/platform/env.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace velkorin::auth {

namespace {

int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

enum class PayloadError { Format, Decode, Utf8, Json };

struct Payload {
  PayloadError kind;
  std::string detail;
};

std::expected<nlohmann::json, Payload> decode_payload(std::string_view token) {
  if (!has_three_parts(token)) return std::unexpected(Payload{PayloadError::Format, {}});
  const auto first = token.find('.');
  const auto second = token.find('.', first + 1);
  std::string piece(token.substr(first + 1, second - first - 1));
  while (piece.size() % 4 != 0) piece += '=';
  auto bytes = decode_base64url(piece);
  if (!bytes) return std::unexpected(Payload{PayloadError::Decode, bytes.error()});
  if (!is_valid_utf8(*bytes)) return std::unexpected(Payload{PayloadError::Utf8, "invalid utf-8 sequence"});
  auto parsed = json::parse_json(*bytes);
  if (!parsed) return std::unexpected(Payload{PayloadError::Json, std::move(parsed.error())});
  return std::move(*parsed);
}

}  // namespace

bool has_three_parts(std::string_view token) { return std::ranges::count(token, '.') == 2; }

std::expected<std::string, std::string> decode_base64url(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected(fmt::format("Invalid input length {}", text.size()));
  size_t padding = 0;
  while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::unexpected(std::string("Invalid padding"));
  const auto data = text.substr(0, text.size() - padding);
  std::string out;
  out.reserve(data.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    const int value = symbol_value(data[i]);
    if (value < 0)
      return std::unexpected(
          fmt::format("Invalid symbol {}, offset {}.", static_cast<int>(static_cast<unsigned char>(data[i])), i));
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // The bits left over after the last whole byte must be zero: otherwise two
  // texts would decode to the same bytes.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0)
    return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                       static_cast<int>(static_cast<unsigned char>(data.back())), data.size() - 1));
  return out;
}

std::optional<std::int64_t> json_int64(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> token_expiry(std::string_view token) {
  auto payload = decode_payload(token);
  if (!payload || !payload->is_object()) return std::nullopt;
  auto it = payload->find("exp");
  if (it == payload->end()) return std::nullopt;
  return json_int64(*it);
}

bool is_token_valid(std::string_view token, std::int64_t now) {
  const auto exp = token_expiry(token);
  return exp && now < *exp;
}

std::expected<std::string, std::string> email_from_token(std::string_view token) {
  auto payload = decode_payload(token);
  if (!payload) {
    switch (payload.error().kind) {
      case PayloadError::Format: return std::unexpected(std::string("Invalid token format"));
      case PayloadError::Decode:
        return std::unexpected(fmt::format("Failed to decode token: {}", payload.error().detail));
      case PayloadError::Utf8:
        return std::unexpected(fmt::format("Failed to parse token payload: {}", payload.error().detail));
      case PayloadError::Json: return std::unexpected(fmt::format("Failed to parse JSON: {}", payload.error().detail));
    }
  }
  if (payload->is_object()) {
    auto it = payload->find("email");
    if (it != payload->end() && it->is_string()) return it->get<std::string>();
  }
  return std::unexpected(std::string("Email not found in token"));
}

}  // namespace velkorin::auth
