#include "core/json/read.hpp"

#include <cstdlib>
#include <utility>

namespace velkorin::json {
namespace {

template <class I>
Status read_integer(const Value& v, I& out, std::string_view expected) {
  if (const auto* u = std::get_if<std::uint64_t>(&v.data)) {
    if (!std::in_range<I>(*u)) return std::unexpected(invalid_value(v, expected));
    out = static_cast<I>(*u);
    return {};
  }
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) {
    if (!std::in_range<I>(*i)) return std::unexpected(invalid_value(v, expected));
    out = static_cast<I>(*i);
    return {};
  }
  if (std::holds_alternative<BigInteger>(v.data)) return std::unexpected(invalid_value(v, expected));
  return std::unexpected(invalid_type(v, expected));
}

struct AsDouble {
  std::optional<double> operator()(std::uint64_t x) const { return static_cast<double>(x); }
  std::optional<double> operator()(std::int64_t x) const { return static_cast<double>(x); }
  std::optional<double> operator()(double x) const { return x; }
  std::optional<double> operator()(const BigInteger& x) const { return std::strtod(x.digits.c_str(), nullptr); }
  std::optional<double> operator()(const auto&) const { return std::nullopt; }
};

}  // namespace

std::string invalid_type(const Value& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

std::string invalid_value(const Value& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

std::string invalid_length(std::size_t found, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", found, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

Status read_value(const Value& v, std::string& out) {
  const auto* s = v.string();
  if (!s) return std::unexpected(invalid_type(v, "a string"));
  out = *s;
  return {};
}

Status read_value(const Value& v, bool& out) {
  const auto* b = std::get_if<bool>(&v.data);
  if (!b) return std::unexpected(invalid_type(v, "a boolean"));
  out = *b;
  return {};
}

Status read_value(const Value& v, std::uint64_t& out) { return read_integer(v, out, "u64"); }
Status read_value(const Value& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
Status read_value(const Value& v, std::int64_t& out) { return read_integer(v, out, "i64"); }
Status read_value(const Value& v, std::int32_t& out) { return read_integer(v, out, "i32"); }

Status read_value(const Value& v, double& out) {
  const auto d = std::visit(AsDouble{}, v.data);
  if (!d) return std::unexpected(invalid_type(v, "f64"));
  out = *d;
  return {};
}

}  // namespace velkorin::json
