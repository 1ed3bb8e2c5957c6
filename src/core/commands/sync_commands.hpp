#pragma once
#include "core/commands/command_registry.hpp"
#include "core/sync/sync_hub.hpp"

namespace velkorin::commands {

// The sync service's commands: on-demand, silent and auto-sync, the shutdown
// preparation, configuration and statistics, the token commands, interval
// intake, the sync-state reset and the sync diagnostics. `hub` must outlive the registry.
void attach_sync_commands(CommandRegistry& registry, sync::SyncHub& hub);

}  // namespace velkorin::commands
