#pragma once
// Where command bodies attach to the command table. Each module attaches its
// bodies once at start-up, before the first call is dispatched:
//
//   registry.attach("save_project", [](Call& call) -> CommandResult {
//     auto id = call.u64("id");
//     const auto& name = call.text("name");
//     ...
//     return ok_text("Project saved successfully");
//   });
//
// The body receives its arguments already decoded in table order; the
// application state and handle come with the call. A registered name without a
// body is answered exactly like an unknown name.
#include "core/commands/arguments.hpp"
#include "core/commands/command_result.hpp"
#include "core/commands/command_table.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velkorin {
struct AppState;
class AppHandle;
}  // namespace velkorin

namespace velkorin::commands {

// One decoded call as a body sees it.
class Call {
public:
  Call(const CommandInfo& info, std::vector<ArgValue> args, AppState& state, AppHandle& app,
       std::string_view window_label);

  const CommandInfo& info() const { return info_; }
  AppState& state() const { return state_; }
  AppHandle& app() const { return app_; }
  std::string_view window_label() const { return window_label_; }

  // Accessors by key; asking for a key the command does not have, or with the
  // wrong kind, is a programming error (std::logic_error).
  std::uint64_t u64(std::string_view key) const;
  std::int64_t i64(std::string_view key) const;
  bool boolean(std::string_view key) const;
  const std::string& text(std::string_view key) const;
  std::optional<std::string> opt_text(std::string_view key) const;
  std::optional<std::int64_t> opt_i64(std::string_view key) const;
  // The raw JSON of a record argument; nullptr when an optional record is absent.
  const nlohmann::json* record(std::string_view key) const;

  // The refusal text for a record argument that its reader rejected, so it
  // reads exactly like any other refused argument.
  std::string arg_error(std::string_view key, std::string_view reason) const;

private:
  const ArgValue& value(std::string_view key) const;

  const CommandInfo& info_;
  std::vector<ArgValue> args_;
  AppState& state_;
  AppHandle& app_;
  std::string_view window_label_;
};

using Handler = std::function<CommandResult(Call&)>;

class CommandRegistry {
public:
  CommandRegistry();

  // Attaches the body of a registered command, replacing any earlier one.
  // Throws std::invalid_argument for a name that is not in the table.
  void attach(std::string_view name, Handler handler);

  // The body of `info`, or nullptr when none is attached.
  const Handler* handler(const CommandInfo& info) const;

private:
  std::vector<Handler> handlers_;
};

}  // namespace velkorin::commands
