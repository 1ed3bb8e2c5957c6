#include "core/commands/arguments.hpp"

#include <fmt/format.h>

#include <limits>

namespace velkorin::commands {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return fmt::format("command {} missing required key {}", command, key);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key);
}

namespace {

using Json = nlohmann::json;

// How a mismatched value is named in a refusal.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("the boolean {}", value.get<bool>());
    case Json::value_t::string: return "a string";
    case Json::value_t::number_integer: return fmt::format("the integer {}", value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("the integer {}", value.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("the fractional number {}", value.dump());
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    default: return "a binary value";
  }
}

std::string mismatch(const Json& value, std::string_view expected) {
  return fmt::format("expected {}, found {}", expected, describe(value));
}

std::expected<ArgValue, std::string> read_u64(const Json& value) {
  constexpr auto expected = "an unsigned 64-bit integer";
  if (value.is_number_unsigned()) return ArgValue{value.get<std::uint64_t>()};
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    if (number >= 0) return ArgValue{static_cast<std::uint64_t>(number)};
    return std::unexpected(fmt::format("integer {} is out of range for {}", number, expected));
  }
  return std::unexpected(mismatch(value, expected));
}

std::expected<ArgValue, std::string> read_i64(const Json& value) {
  constexpr auto expected = "a signed 64-bit integer";
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return ArgValue{static_cast<std::int64_t>(number)};
    }
    return std::unexpected(fmt::format("integer {} is out of range for {}", number, expected));
  }
  if (value.is_number_integer()) return ArgValue{value.get<std::int64_t>()};
  return std::unexpected(mismatch(value, expected));
}

std::expected<ArgValue, std::string> read_value(ArgKind kind, const Json& value) {
  switch (kind) {
    case ArgKind::U64: return read_u64(value);
    case ArgKind::I64:
    case ArgKind::OptI64: return read_i64(value);
    case ArgKind::Bool:
      if (value.is_boolean()) return ArgValue{value.get<bool>()};
      return std::unexpected(mismatch(value, "a boolean"));
    case ArgKind::Text:
    case ArgKind::OptText:
      if (value.is_string()) return ArgValue{value.get<std::string>()};
      return std::unexpected(mismatch(value, "a string"));
    case ArgKind::OptUser:
    case ArgKind::IntervalData:
    case ArgKind::SyncConfig:
      // The record's own reader checks the shape when the body reads it.
      if (value.is_object() || value.is_array()) return ArgValue{value};
      return std::unexpected(mismatch(value, "a record (an object)"));
    default: return ArgValue{};
  }
}

}  // namespace

std::expected<ArgValue, std::string> decode_argument(const ArgumentRequest& request) {
  const auto& [command, arg, payload] = request;
  if (is_injected(arg.kind)) return ArgValue{};

  auto fail = [&](std::string reason) { return std::unexpected(invalid_args_text(arg.key, command, reason)); };
  const auto* object = std::get_if<Json>(&payload);
  if (object == nullptr) return fail(bytes_payload_text(command, arg.key));

  const Json* value = nullptr;
  if (object->is_object()) {
    if (auto it = object->find(arg.key); it != object->end()) value = &*it;
  }
  if (value == nullptr || value->is_null()) {
    if (is_optional(arg.kind)) return ArgValue{};
    if (value == nullptr) return fail(missing_key_text(command, arg.key));
  }
  auto decoded = read_value(arg.kind, *value);
  if (!decoded) return fail(std::move(decoded.error()));
  return decoded;
}

std::expected<std::vector<ArgValue>, std::string> decode_arguments(const CommandInfo& info, const Payload& payload) {
  std::vector<ArgValue> values;
  values.reserve(info.args.size());
  for (const auto& arg : info.args) {
    auto value = decode_argument({info.name, arg, payload});
    if (!value) return std::unexpected(std::move(value.error()));
    values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace velkorin::commands
