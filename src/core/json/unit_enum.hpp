#pragma once
// Enumerations without data in JSON: written as the variant's name; read from
// that name (exact, letter case included) or from an object with exactly one
// member named after the variant whose value is null ({"Cookie": null}).
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "core/json/read.hpp"

namespace velkorin::json {

template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

template <class E, std::size_t N>
std::string_view enum_name(E value, const std::array<EnumName<E>, N>& names) {
  for (const auto& n : names)
    if (n.value == value) return n.name;
  return {};
}

template <class E, std::size_t N>
Status read_unit_enum(const Value& v, E& out, std::string_view enum_type, const std::array<EnumName<E>, N>& names) {
  const std::string* name = v.string();
  if (const auto* object = v.object()) {
    if (object->size() != 1)
      return std::unexpected(
          fmt::format("invalid length {}, expected enum {} as a map with a single key", object->size(), enum_type));
    const auto& member = object->front();
    if (!member.value.is_null())
      return std::unexpected(invalid_type(member.value, fmt::format("unit variant {}::{}", enum_type, member.key)));
    name = &member.key;
  }
  if (!name) return std::unexpected(invalid_type(v, fmt::format("enum {}", enum_type)));
  for (const auto& n : names) {
    if (n.name == *name) {
      out = n.value;
      return {};
    }
  }
  std::string expected;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) expected += i + 1 == N ? (N == 2 ? " or " : ", or ") : ", ";
    expected += fmt::format("`{}`", names[i].name);
  }
  return std::unexpected(fmt::format("unknown variant `{}`, expected {}{}", *name, N > 2 ? "one of " : "", expected));
}

}  // namespace velkorin::json
