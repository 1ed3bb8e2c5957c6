#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// is_logged_in, get_tracking_status, get_storage_status, get_recording_status.
void attach_status_commands(CommandRegistry& registry);

}  // namespace velkorin::commands
