#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// get_project, get_task, save_project, save_task.
void attach_selection_commands(CommandRegistry& registry);

}  // namespace velkorin::commands
