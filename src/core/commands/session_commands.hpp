#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// set_login_status, save_current_session_time, get_today_total_time,
// get_today_break_time_cmd.
void attach_session_commands(CommandRegistry& registry);

}  // namespace velkorin::commands
