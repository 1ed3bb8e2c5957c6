#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// get_settings, save_settings, start_countdown.
void attach_settings_commands(CommandRegistry& registry);

// The body of save_settings: stores the settings the call carries.
CommandResult save_settings(Call& call);

}  // namespace velkorin::commands
