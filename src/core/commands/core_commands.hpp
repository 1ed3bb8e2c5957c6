#pragma once
// Attaches the bodies that live in the command layer itself: sign-in status,
// tracking state and settings, countdown and status, daily totals, time
// statistics. Other modules attach theirs the same way.
#include "core/commands/command_registry.hpp"
#include "core/commands/selection_commands.hpp"
#include "core/commands/session_commands.hpp"
#include "core/commands/settings_commands.hpp"
#include "core/commands/status_commands.hpp"
#include "core/commands/time_stats_commands.hpp"

namespace velkorin::commands {

inline void attach_core_commands(CommandRegistry& registry) {
  attach_status_commands(registry);
  attach_selection_commands(registry);
  attach_settings_commands(registry);
  attach_session_commands(registry);
  attach_time_stats_commands(registry);
}

}  // namespace velkorin::commands
