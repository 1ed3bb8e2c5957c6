#include "core/runtime/environment.hpp"

#include "core/base/log.hpp"

#include <fmt/format.h>

namespace velkorin {
namespace {

struct Default {
  std::string_view name;
  std::string value;
  std::string_view wording;  // how the warning names the built-in value
};

}  // namespace

void apply_env_defaults(Env& env) {
  // The page calls the service at API_BASE_URL's "/api/v1" (the shell hands it
  // that base), so the front end's base is reported as that, not as the
  // built-in origin while the demo's service runs on loopback.
  if (!env.get_unicode(kFrontendApiBaseVar))
    if (const auto service = env.get_unicode(kApiBaseUrlVar)) env.set(kFrontendApiBaseVar, *service + "/api/v1");
  const Default defaults[] = {
      {kApiBaseUrlVar, VELKORIN_PRODUCTION_ORIGIN, "compile-time value"},
      {kFrontendApiBaseVar, std::string(VELKORIN_PRODUCTION_ORIGIN) + "/api/v1", "compile-time value"},
      {kNativeMessagingVar, "1", "compile-time value"},
      {kLogFilterVar, "info", "default"},
  };
  for (const auto& d : defaults) {
    if (env.get_unicode(d.name)) continue;
    log::out("⚠️ Runtime {} not found, using {}: {}\n", d.name, d.wording, d.value);
    env.set(d.name, d.value);
  }
}

std::string environment_report(const Env& env) {
  std::string out = "\n🔍 ENVIRONMENT VARIABLES DEBUG:\n" + std::string(32, '=') + "\n";
  for (auto name : {kApiBaseUrlVar, kFrontendApiBaseVar, kAccessTokenVar, kNativeMessagingVar, kLogFilterVar}) {
    const auto value = env.get_unicode(name);
    if (!value) out += fmt::format("➖ {}: not set\n", name);
    else if (name.find("TOKEN") != std::string_view::npos)
      out += fmt::format("✅ {}: set (length {})\n", name, value->size());
    else if (name.ends_with("_URL")) out += fmt::format("✅ {}: {}\n", name, log::redact_url(*value));
    else out += fmt::format("✅ {}: {}\n", name, log::escape_controls(*value));
  }
  out += std::string(32, '=') + "\n\n";
  return out;
}

}  // namespace velkorin
