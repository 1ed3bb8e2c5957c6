#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin {
class BreakControl;
class TrackingControl;
}  // namespace velkorin

namespace velkorin::commands {

// start_, pause_, resume_ and stop_tracking_users_activity; start_ and
// end_break_tracking, get_break_status, check_break_on_startup; save_settings
// again, in place of the body attach_settings_commands attached before, so the
// run under way learns of saved settings. Both controls must outlive the registry.
void attach_tracking_commands(CommandRegistry& registry, TrackingControl& tracking, BreakControl& breaks);

}  // namespace velkorin::commands
