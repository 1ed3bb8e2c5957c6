#include "core/commands/idle_commands.hpp"

#include "core/platform/idle_probe.hpp"

#include <algorithm>

namespace velkorin::commands {

void attach_idle_commands(CommandRegistry& registry, IdleProbe& probe) {
  registry.attach("get_system_idle_ms", [&probe](Call&) -> CommandResult {
    // Without the probe (no X screen-saver extension) the page falls back to its own window's input.
    auto idle = probe.idle_time();
    if (!idle) return fail("Idle time unavailable: " + idle.error());
    return ok_u64(static_cast<std::uint64_t>(std::max<std::int64_t>(idle->count(), 0)));
  });
}

}  // namespace velkorin::commands
