#pragma once
// Decimal text to a signed 64-bit number: one optional leading "+" or "-", then
// one or more ASCII digits and nothing else, within range. Used wherever stored
// ids and times kept as text become numbers again.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkorin {

std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

}  // namespace velkorin
