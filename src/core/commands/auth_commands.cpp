#include "core/commands/auth_commands.hpp"

#include "core/auth/connectivity.hpp"
#include "core/auth/login.hpp"
#include "core/auth/session.hpp"
#include "core/base/log.hpp"
#include "core/base/utf8.hpp"
#include "core/state/app_state.hpp"
#include "core/totals/daily_totals.hpp"

#include <fmt/format.h>

namespace velkorin::commands {

namespace {

using auth::AuthContext;

// The address shared by the three user-cache self-tests.
constexpr const char* kSelfTestEmail = "selftest@velkorin.example";

CommandResult login_result(std::expected<auth::LoginResponse, std::string> result) {
  if (!result) return fail(std::move(result.error()));
  return CommandValue{RawJson{json::to_json_text(*result)}};
}

auth::CachedUser self_test_user(const AuthContext& context) {
  const auto cached_at = context.now();
  const auto last_online_login = context.now();
  return auth::CachedUser{.email = kSelfTestEmail,
                          .user_id = 123,
                          .employee_id = 456,
                          .full_name = "Test User",
                          .user_timezone = "Asia/Kolkata",
                          .access_level = "user",
                          .organisation = "Test Company",
                          .organisation_id = 789,
                          .organisation_settings = {{"setupCompleted", true}, {"enableScreenRecording", false}},
                          .video_recording_settings = {{"organizationEnabled", false},
                                                       {"employeeEnabled", false},
                                                       {"chunkSize", "FIVE_MIN"},
                                                       {"effectiveEnabled", false}},
                          .cached_at = cached_at,
                          .last_online_login = last_online_login,
                          .password_hash = std::nullopt};
}

void attach_session_commands(CommandRegistry& registry, const AuthContext& context) {
  registry.attach("login_desktop_offline", [&context](Call& call) {
    // A sign-in the program could not keep leaves nothing in the keyring.
    if (auto unavailable = store_unavailable(call.state().db)) return fail(std::move(*unavailable));
    return login_result(auth::login_with_offline_fallback(context, call.text("email"), call.text("password")));
  });
  registry.attach("test_force_offline_login", [&context](Call& call) {
    log::out("🧪 FORCING offline login (skipping network check)\n");
    return login_result(auth::offline_login(context, call.text("email"), call.text("password")));
  });
  registry.attach("get_desktop_auth_status",
                  [&context](Call&) { return login_result(auth::check_auth_status(context)); });
  registry.attach("refresh_desktop_tokens",
                  [&context](Call&) { return login_result(auth::refresh_desktop_tokens(context)); });

  registry.attach("logout_desktop", [&context](Call& call) {
    reset_daily_counters(call.state());
    log::out("🔓 logout_desktop — counters zeroed before credential cleanup\n");
    log::out("🚪 Logging out and clearing cached data\n");
    context.tokens().clear_tokens();
    log::out("✅ Logout successful\n");
    return ok_text("Logged out successfully");
  });
}

void attach_reachability_commands(CommandRegistry& registry, const AuthContext& context) {
  // The front end reads NetworkStatus from test_network_status and the text from test_is_online.
  registry.attach("test_network_status",
                  [&context](Call&) { return ok_record(auth::to_json(auth::get_network_status(context))); });
  registry.attach("test_is_online", [&context](Call& call) {
    std::string report = auth::is_online(context) ? "✅ Device is online - Internet connection detected"
                                                  : "❌ Device is offline - No internet connection";
    // Another user on a bridge port is a network fault of this machine the person must hear of.
    for (const auto& warning : call.state().bridge_port_warnings.get()) report += "\n" + warning;
    return ok_text(std::move(report));
  });
  registry.attach("test_api_connectivity", [&context](Call&) {
    const auto status = auth::check_api_connectivity(context);
    if (status.api_reachable)
      return ok_text(fmt::format("✅ API is reachable!\nResponse time: {}ms", status.response_time_ms.value_or(0)));
    return ok_text(fmt::format("❌ API is not reachable\nError: {}", status.error.value_or("Unknown error")));
  });
}

void attach_self_tests(CommandRegistry& registry, const AuthContext& context) {
  registry.attach("test_save_tokens", [&context](Call&) -> CommandResult {
    const auto access_expiry = context.now() + 604800;
    const auto refresh_expiry = context.now() + 2592000;
    auto saved = context.self_test_tokens().save_tokens(
        {"dummy_bearer_value_97", "sample_renewal_code_88", access_expiry, refresh_expiry});
    if (!saved) return fail(saved.error());
    return ok_text("✅ Test tokens saved to Secret Service!");
  });
  registry.attach("test_load_tokens", [&context](Call&) -> CommandResult {
    auto tokens = context.self_test_tokens();
    if (!tokens.has_stored_tokens()) return fail("❌ No tokens found in storage");
    auto loaded = tokens.load_tokens();
    if (!loaded) return fail(loaded.error());
    return ok_text(fmt::format("✅ Tokens loaded!\nAccess: {}\nRefresh: {}", utf8_code_point_count(loaded->access_token),
                               utf8_code_point_count(loaded->refresh_token)));
  });
  registry.attach("test_clear_tokens", [&context](Call&) {
    context.self_test_tokens().clear_tokens();
    return ok_text("✅ All tokens cleared from Secret Service!");
  });

  registry.attach("test_save_user_cache", [&context](Call&) -> CommandResult {
    if (auto saved = context.user_cache().save_user_cache(self_test_user(context)); !saved) return fail(saved.error());
    return ok_text("✅ Test user cache saved!");
  });
  registry.attach("test_load_user_cache", [&context](Call&) -> CommandResult {
    auto cache = context.user_cache();
    auto known = cache.has_user_cache(kSelfTestEmail);
    if (!known) return fail(known.error());
    if (!*known) return fail("❌ No user cache found");
    auto user = cache.load_user_cache(kSelfTestEmail);
    if (!user) return fail(user.error());
    return ok_text(fmt::format("✅ User cache loaded!\nName: {}\nEmail: {}\nOrganisation: {}", user->full_name,
                               user->email, user->organisation));
  });
  registry.attach("test_clear_user_cache", [&context](Call&) -> CommandResult {
    if (auto cleared = context.user_cache().clear_user_cache(kSelfTestEmail); !cleared) return fail(cleared.error());
    return ok_text("✅ User cache cleared!");
  });
}

void attach_autostart_commands(CommandRegistry& registry, Autostart& autostart) {
  registry.attach("enable_autostart", [&autostart](Call&) -> CommandResult {
    if (auto done = autostart.enable(); !done) return fail(done.error());
    return ok_text("Autostart enabled successfully");
  });
  registry.attach("disable_autostart", [&autostart](Call&) -> CommandResult {
    if (auto done = autostart.disable(); !done) return fail(done.error());
    return ok_text("Autostart disabled successfully");
  });
  registry.attach("is_autostart_enabled", [&autostart](Call&) -> CommandResult {
    auto enabled = autostart.is_enabled();
    if (!enabled) return fail(enabled.error());
    return ok_bool(*enabled);
  });
}

}  // namespace

void attach_auth_commands(CommandRegistry& registry, const AuthContext& context, Autostart& autostart) {
  attach_session_commands(registry, context);
  attach_reachability_commands(registry, context);
  attach_self_tests(registry, context);
  attach_autostart_commands(registry, autostart);
}

}  // namespace velkorin::commands
