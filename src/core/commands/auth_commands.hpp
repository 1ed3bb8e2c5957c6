#pragma once
#include "core/auth/auth_context.hpp"
#include "core/commands/command_registry.hpp"
#include "core/platform/autostart.hpp"

namespace velkorin::commands {

// Sign-in, session, reachability, token and user-cache self-tests, and autostart.
// `context` and `autostart` must outlive the registry.
void attach_auth_commands(CommandRegistry& registry, const auth::AuthContext& context, Autostart& autostart);

// The response cache commands (save_/get_/is_…_valid/clear_ for me, projects
// and breaks, and clear_all_expired_caches).
void attach_cache_commands(CommandRegistry& registry, const auth::AuthContext& context);

}  // namespace velkorin::commands
