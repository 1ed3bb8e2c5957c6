#pragma once
#include "core/auth/auth_context.hpp"
#include "core/commands/command_registry.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace velkorin::commands {

// The version the front end shows and the updater compares against (the
// project version set in the top CMakeLists.txt).
inline constexpr std::string_view kAppVersion = VELKORIN_VERSION;

// The environment report of debug_environment_variables: token values only by
// length, addresses without user, password, query or fragment; `working_dir` is where the .env candidates are looked
// for (none when it cannot be read).
std::string environment_debug_report(const Env& env, const std::optional<std::filesystem::path>& working_dir);

// check_network_status, debug_environment_variables, get_app_version.
void attach_diagnostic_commands(CommandRegistry& registry, const auth::AuthContext& context);

}  // namespace velkorin::commands
