#pragma once
// The strict JSON reader. Every kind refuses what is not exactly that kind: an
// integer kind takes neither 5.0 nor "5" nor a value outside its range, a
// boolean takes neither 0 nor "true", null is taken only by optional kinds.
//
// Records are described once as a table of fields and read from a JSON object
// (by key: unknown keys skipped, a repeated key refused, the first missing
// required key named) or from a JSON array of exactly as many elements as there
// are fields, in declaration order:
//
//   Status read_value(const json::Value& v, Thing& out) {
//     static constexpr std::array fields{json::field<&Thing::name>("name"),
//                                        json::field<&Thing::count>("count")};
//     return json::read_record(v, out, "Thing", fields);
//   }
//
// and then read whole with `json::read_as<Thing>(value)` (a Value or an
// nlohmann::json) or `json::read_text<Thing>(text)` (one whole text).
// Error texts: "missing field `x`", "duplicate field `x`",
// "invalid type: string \"5\", expected u64", "invalid value: integer `-1`,
// expected u32", "invalid length 9, expected struct User with 10 elements".
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/json/value.hpp"

namespace velkorin::json {

using Status = std::expected<void, std::string>;

std::string invalid_type(const Value& found, std::string_view expected);
std::string invalid_value(const Value& found, std::string_view expected);
std::string invalid_length(std::size_t found, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

Status read_value(const Value& v, std::string& out);
Status read_value(const Value& v, bool& out);
Status read_value(const Value& v, std::uint64_t& out);
Status read_value(const Value& v, std::uint32_t& out);
Status read_value(const Value& v, std::int64_t& out);
Status read_value(const Value& v, std::int32_t& out);
Status read_value(const Value& v, double& out);  // any number; integers converted
// An RFC 3339 date-time text with its offset (Z or ±HH:MM; a space may stand for
// the T), converted to UTC, to the nanosecond.
Status read_value(const Value& v, std::chrono::sys_time<std::chrono::nanoseconds>& out);

// Optional kinds: null gives none.
template <class T>
Status read_value(const Value& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  T inner{};
  if (auto status = read_value(v, inner); !status) return status;
  out = std::move(inner);
  return {};
}

template <class T>
Status read_value(const Value& v, std::vector<T>& out) {
  const auto* array = v.array();
  if (!array) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<T> list;
  list.reserve(array->size());
  for (const auto& element : *array) {
    if (auto status = read_value(element, list.emplace_back()); !status) return status;
  }
  out = std::move(list);
  return {};
}

// A map from text: a JSON object whose members become entries; when a key comes
// twice the later entry replaces the earlier.
template <class T>
Status read_value(const Value& v, std::map<std::string, T>& out) {
  const auto* object = v.object();
  if (!object) return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, T> map;
  for (const auto& member : *object) {
    T entry{};
    if (auto status = read_value(member.value, entry); !status) return status;
    map.insert_or_assign(member.key, std::move(entry));
  }
  out = std::move(map);
  return {};
}

template <class T>
struct FieldRule {
  std::string_view key;
  std::string_view alias;  // another key accepted in its place; empty for none
  bool required;
  Status (*read)(const Value&, T&);
};

namespace detail {
template <class>
struct member_traits;
template <class C, class M>
struct member_traits<M C::*> {
  using owner = C;
  using type = M;
};
template <class>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

// One field of a record table; optional members are optional keys, all others required.
template <auto Member>
constexpr auto field(std::string_view key, std::string_view alias = {}) {
  using Traits = detail::member_traits<decltype(Member)>;
  using Owner = typename Traits::owner;
  return FieldRule<Owner>{key, alias, !detail::is_optional<typename Traits::type>,
                          [](const Value& v, Owner& out) { return read_value(v, out.*Member); }};
}

template <class T, std::size_t N>
Status read_record(const Value& v, T& out, std::string_view name, const std::array<FieldRule<T>, N>& fields) {
  out = T{};
  if (const auto* array = v.array()) {
    if (array->size() != N)
      return std::unexpected(invalid_length(array->size(), fmt::format("struct {} with {} elements", name, N)));
    for (std::size_t i = 0; i < N; ++i) {
      if (auto status = fields[i].read((*array)[i], out); !status) return status;
    }
    return {};
  }
  const auto* object = v.object();
  if (!object) return std::unexpected(invalid_type(v, fmt::format("struct {}", name)));
  std::array<bool, N> seen{};
  for (const auto& member : *object) {
    std::size_t i = 0;
    while (i < N && member.key != fields[i].key && (fields[i].alias.empty() || member.key != fields[i].alias)) ++i;
    if (i == N) continue;
    if (seen[i]) return std::unexpected(duplicate_field(fields[i].key));
    seen[i] = true;
    if (auto status = fields[i].read(member.value, out); !status) return status;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && fields[i].required) return std::unexpected(missing_field(fields[i].key));
  }
  return {};
}

template <class T>
std::expected<T, std::string> read_as(const Value& v) {
  T out{};
  if (auto status = read_value(v, out); !status) return std::unexpected(std::move(status.error()));
  return out;
}

template <class T>
std::expected<T, std::string> read_as(const nlohmann::json& v) {
  auto value = from_nlohmann(v);
  if (!value) return std::unexpected(std::move(value.error()));
  return read_as<T>(*value);
}

template <class T>
std::expected<T, std::string> read_text(std::string_view text) {
  auto value = parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return read_as<T>(*value);
}

}  // namespace velkorin::json
