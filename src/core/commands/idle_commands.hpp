#pragma once
#include "core/commands/command_registry.hpp"

namespace velkorin {
class IdleProbe;
}

namespace velkorin::commands {

// get_system_idle_ms: the milliseconds since the last keyboard or pointer
// input anywhere on the desktop. The page's idle watch asks for it, so input
// to other programs counts as presence. `probe` must outlive the registry.
void attach_idle_commands(CommandRegistry& registry, IdleProbe& probe);

}  // namespace velkorin::commands
