#pragma once
// Reading members of a parsed Value where a member of the wrong type counts as
// absent (outside messages, not records), and writing a Value back unchanged.
#include "core/json/value.hpp"
#include "core/json/write.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin::json {

// The first member named `key` of an object; none for other values.
const Value* member(const Value& v, std::string_view key);
std::optional<std::string> text_member(const Value& v, std::string_view key);
// A non-negative integer that fits 64 bits.
std::optional<std::uint64_t> unsigned_member(const Value& v, std::string_view key);
// Any number, as a double.
std::optional<double> number_member(const Value& v, std::string_view key);

// The value as it was read: members in their order, numbers in our forms.
void write_value(Writer& w, const Value& v);
// The same with every object's members in ascending byte order of their keys,
// at any depth (the form of replies whose key order is fixed).
void write_sorted(Writer& w, const Value& v);

// A key that some object of the value, at any depth, holds more than once.
std::optional<std::string> repeated_key(const Value& v);

}  // namespace velkorin::json
