#pragma once
// Argument decoding: each argument of a command is read from the call's
// payload by its camelCase key and kind, in table order, stopping at the first
// failure. Injected arguments are never read from the payload.
#include "core/commands/command_table.hpp"
#include "core/commands/invocation.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velkorin::commands {

// A decoded argument. Optional kinds that are absent or null, and injected
// kinds, hold std::monostate. Record kinds hold the raw JSON value: the body
// reads it with the record's own reader (see Call::arg_error).
using ArgValue = std::variant<std::monostate, std::uint64_t, std::int64_t, bool, std::string, nlohmann::json>;

// What one argument decoder is given.
struct ArgumentRequest {
  std::string_view command;
  const ArgRule& arg;
  const Payload& payload;
};

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);
// "command {command} missing required key {key}"
std::string missing_key_text(std::string_view command, std::string_view key);
// "command {command} expected a value for key {key} but the IPC call used a bytes payload"
std::string bytes_payload_text(std::string_view command, std::string_view key);

// Decodes one argument; the error is the complete "invalid args" text.
std::expected<ArgValue, std::string> decode_argument(const ArgumentRequest& request);

// Decodes every argument of `info` in order; the first failure ends decoding.
std::expected<std::vector<ArgValue>, std::string> decode_arguments(const CommandInfo& info, const Payload& payload);

}  // namespace velkorin::commands
