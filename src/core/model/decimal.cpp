#include "core/model/decimal.hpp"

#include <charconv>

namespace velkorin {

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
  // from_chars takes "-" but not "+"; a "+" must be followed by a digit, not a sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace velkorin
