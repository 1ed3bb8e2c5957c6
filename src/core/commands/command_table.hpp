#pragma once
// The call protocol between the front end and the back end, as data: every
// command name, whether it runs inline or as a task, its arguments in decoding
// order, what it answers and which windows may call it. This table is the one
// place a command is declared: the dispatcher and the argument decoder read
// it, the shell's access check grants from it, the page's list of commands is
// written from it at build time (tools/page-commands), and command bodies
// attach to its names (see command_registry.hpp).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velkorin::commands {

enum class Mode : std::uint8_t {
  Sync,   // decoded, run and answered on the thread that delivered the call
  Async,  // moved whole into a task on the worker pool
};

enum class ArgKind : std::uint8_t {
  U64,
  I64,
  Bool,
  Text,
  OptText,
  OptI64,
  OptUser,       // a User record, or null/absent
  IntervalData,  // an ActivityIntervalData record
  SyncConfig,    // a SyncConfig record
  // Injected: supplied by the application, never read from the arguments.
  App,
  SettingsState,
  ProjectState,
  TaskState,
  AutostartManager,
};

bool is_injected(ArgKind kind);
// May be absent or null in a call.
bool is_optional(ArgKind kind);

enum class ResultKind : std::uint8_t {
  Null,
  Bool,
  U64,
  Text,
  OptText,
  JsonObject,  // built by the body, keys ascending
  Record,      // a record in its own field order
  OptRecord,
  RecordList,
};

struct ArgRule {
  std::string_view key;
  ArgKind kind;
};

// The labels of the windows whose pages may call a command.
inline constexpr std::string_view kEveryWindow[] = {"countdown", "main"};
using Windows = std::span<const std::string_view>;

struct CommandInfo {
  std::string_view name;
  Mode mode;
  std::span<const ArgRule> args;
  ResultKind result;
  bool can_fail;
  // Empty: no window may call it, though the dispatcher serves it.
  Windows windows = kEveryWindow;
};

// All registered commands, in table order.
std::span<const CommandInfo> command_table();

// Exact byte-for-byte lookup; nullptr for an unknown name.
const CommandInfo* find_command(std::string_view name);

// Position of `info` in command_table().
std::size_t command_index(const CommandInfo& info);

// The refusal of a call that nothing serves: "Command {} not found", with the
// name (or shell operation key) as sent.
std::string not_found_text(std::string_view name);

}  // namespace velkorin::commands
