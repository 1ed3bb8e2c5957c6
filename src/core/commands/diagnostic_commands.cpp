#include "core/commands/diagnostic_commands.hpp"

#include "core/auth/connectivity.hpp"
#include "core/base/log.hpp"
#include "core/net/http_client.hpp"
#include "core/runtime/environment.hpp"

#include <fmt/format.h>

namespace velkorin::commands {

std::string environment_debug_report(const Env& env, const std::optional<std::filesystem::path>& working_dir) {
  struct Variable {
    std::string_view name;
    std::string_view description;
  };
  const Variable variables[] = {
      {kApiBaseUrlVar, "Base URL for API requests"},
      {kFrontendApiBaseVar, "Frontend API base URL"},
      {kAccessTokenVar, "Static access token"},
      {kNativeMessagingVar, "Native messaging flag"},
      {kLogFilterVar, "Logging level"},
  };
  std::string out = "🔍 ENVIRONMENT VARIABLES DEBUG\n" + std::string(31, '=') + "\n\n";
  for (const auto& v : variables) {
    out += fmt::format("{} ({}):\n", v.name, v.description);
    const auto value = env.get_unicode(v.name);
    if (!value) out += "  ❌ Not set\n";
    else if (v.name.find("TOKEN") != std::string_view::npos) out += fmt::format("  ✅ Set {}\n", value->size());
    // Addresses may carry a user, a password or a token: shown as the log shows them.
    else if (v.name.ends_with("_URL")) out += fmt::format("  ✅ {}\n", log::redact_url(*value));
    else out += fmt::format("  ✅ {}\n", *value);
    out += "\n";
  }
  out += "📁 Working Directory:\n";
  if (working_dir) out += fmt::format("  {}\n\n", working_dir->string());
  out += "📄 .env File Check:\n";
  for (const char* candidate : {".env", "../.env", "../../.env"}) {
    std::error_code ec;
    const bool exists =
        working_dir &&
        std::filesystem::status(*working_dir / candidate, ec).type() != std::filesystem::file_type::not_found && !ec;
    out += exists ? fmt::format("  ✅ {} exists\n", candidate) : fmt::format("  ❌ {} not found\n", candidate);
  }
  return out;
}

void attach_diagnostic_commands(CommandRegistry& registry, const auth::AuthContext& context) {
  registry.attach("get_app_version", [](Call&) { return ok_text(std::string(kAppVersion)); });

  // Bounded so a stalled network cannot hold a worker. The service answering
  // its health check means online; else any 2xx answer of the public site.
  registry.attach("check_network_status", [&context](Call&) {
    if (auth::check_api_connectivity(context).api_reachable) return ok_bool(true);
    auto client = net::Client::create({.timeout = context.net.network_check_timeout});
    if (!client) return ok_bool(false);
    auto reply = client->get(context.net.network_check_url);
    return ok_bool(reply && reply->ok());
  });

  registry.attach("debug_environment_variables", [&context](Call&) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return ok_text(environment_debug_report(context.env, ec ? std::nullopt : std::optional(cwd)));
  });
}

}  // namespace velkorin::commands
