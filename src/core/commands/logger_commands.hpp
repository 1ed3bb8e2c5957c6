#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin {
class ActivityLogger;
}

namespace velkorin::commands {

// start_new_session, end_current_session, get_session_stats,
// get_recent_intervals, get_productivity_insights. `logger` must outlive the registry.
void attach_logger_commands(CommandRegistry& registry, ActivityLogger& logger);

}  // namespace velkorin::commands
