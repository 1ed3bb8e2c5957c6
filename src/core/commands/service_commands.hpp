#pragma once
#include "core/auth/auth_context.hpp"
#include "core/commands/command_registry.hpp"

namespace velkorin::commands {

// service_request: a page's REST request, sent to the service the program
// signs in to and read no further than the page's bound. `context` must
// outlive the registry.
void attach_service_commands(CommandRegistry& registry, const auth::AuthContext& context);

}  // namespace velkorin::commands
