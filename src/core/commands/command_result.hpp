#pragma once
// What a command body answers: a JSON value, or an error text that the caller
// receives as a JSON string. Bodies build objects with nlohmann::json (keys
// come out in ascending byte order) and records with nlohmann::ordered_json
// (field order kept); a record writer that produces text already can hand it
// over as RawJson.
#include <expected>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace velkorin::commands {

struct RawJson {
  std::string text;  // must be one complete, valid JSON value
};

using CommandValue = std::variant<nlohmann::json, nlohmann::ordered_json, RawJson>;
using CommandResult = std::expected<CommandValue, std::string>;

inline CommandResult ok_null() { return CommandValue{nlohmann::json(nullptr)}; }
inline CommandResult ok_text(std::string text) { return CommandValue{nlohmann::json(std::move(text))}; }
inline CommandResult ok_bool(bool value) { return CommandValue{nlohmann::json(value)}; }
inline CommandResult ok_u64(std::uint64_t value) { return CommandValue{nlohmann::json(value)}; }
inline CommandResult ok_json(nlohmann::json value) { return CommandValue{std::move(value)}; }
inline CommandResult ok_record(nlohmann::ordered_json value) { return CommandValue{std::move(value)}; }
inline CommandResult fail(std::string text) { return std::unexpected(std::move(text)); }

// The JSON text of a value, or the writer's message when it cannot be written
// (text that is not valid UTF-8).
std::expected<std::string, std::string> serialise(const CommandValue& value);

}  // namespace velkorin::commands
