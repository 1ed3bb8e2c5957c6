#pragma once
// A parsed JSON value that keeps every object member in the order it came,
// repeated keys included, so record readers can refuse a key given twice while
// map readers keep the later one. nlohmann::json cannot hold repeated keys.
//
//   parse(text)          one whole text: one value, then only whitespace
//                        (no byte-order mark before it, no NUL anywhere)
//   from_nlohmann(json)  an already parsed value (command arguments)
//   parse_json(text)     one whole text as an nlohmann::json, nesting bounded
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::json {

struct Member;

// An integer written without fraction or exponent that does not fit 64 bits;
// kept as written so integer readers report it as out of range.
struct BigInteger {
  std::string digits;
};

struct Value {
  using Array = std::vector<Value>;
  using Object = std::vector<Member>;
  // Non-negative integers are always held as std::uint64_t, negative ones as std::int64_t.
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, BigInteger, std::string, Array, Object> data;

  bool is_null() const { return std::holds_alternative<std::monostate>(data); }
  const Array* array() const { return std::get_if<Array>(&data); }
  const Object* object() const { return std::get_if<Object>(&data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
};

struct Member {
  std::string key;
  Value value;
};

// Deeper nesting than this is refused: no record comes near it, and an
// unbounded depth would let a hostile text exhaust the stack.
inline constexpr std::size_t max_depth = 128;

std::expected<Value, std::string> parse(std::string_view text);
std::expected<Value, std::string> from_nlohmann(const nlohmann::json& value);
// For outside input that code handles as nlohmann::json (page calls, the page
// store, service replies): the library itself takes any depth, and copying or
// printing such a value recurses once per level, so one hostile text could
// overflow the stack. Deeper than max_depth gives "recursion limit exceeded".
std::expected<nlohmann::json, std::string> parse_json(std::string_view text);

// How an error text names a value that was found ("integer `5`", "map", ...).
std::string describe(const Value& value);

}  // namespace velkorin::json
