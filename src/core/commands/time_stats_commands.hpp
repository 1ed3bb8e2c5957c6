#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// get_all_time_stats, get_task_time_today, get_project_time_today,
// get_time_tracking_range, get_today_time_breakdown.
void attach_time_stats_commands(CommandRegistry& registry);

}  // namespace velkorin::commands
