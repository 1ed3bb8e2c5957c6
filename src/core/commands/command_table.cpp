#include "core/commands/command_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace velkorin::commands {

bool is_injected(ArgKind kind) {
  switch (kind) {
    case ArgKind::App:
    case ArgKind::SettingsState:
    case ArgKind::ProjectState:
    case ArgKind::TaskState:
    case ArgKind::AutostartManager:
      return true;
    default:
      return false;
  }
}

namespace {

using K = ArgKind;
using R = ResultKind;
constexpr Mode S = Mode::Sync;
constexpr Mode A = Mode::Async;

constexpr std::span<const ArgSpec> none{};

constexpr ArgSpec app_only[] = {{"app", K::App}};
constexpr ArgSpec project_state[] = {{"state", K::ProjectState}};
constexpr ArgSpec task_state[] = {{"state", K::TaskState}};
constexpr ArgSpec save_project_args[] = {{"id", K::U64}, {"name", K::Text}, {"state", K::ProjectState}};
constexpr ArgSpec save_task_args[] = {{"id", K::U64}, {"name", K::Text}, {"state", K::TaskState}};
constexpr ArgSpec settings_state[] = {{"state", K::SettingsState}};
constexpr ArgSpec save_settings_args[] = {
    {"screenshotFrequency", K::U64},
    {"blurScreenshot", K::Bool},
    {"callTimeout", K::Bool},
    {"timeout", K::U64},
    {"shiftLength", K::U64},
    {"videoRecordingEnabled", K::Bool},
    {"organizationVideoRecordingEnabled", K::Bool},
    {"videoRecordingChunkSize", K::Text},
    {"videoRecordingChunkMinutes", K::U64},
    {"state", K::SettingsState},
};
constexpr ArgSpec start_tracking_args[] = {
    {"app", K::App},
    {"settingsState", K::SettingsState},
    {"projectState", K::ProjectState},
    {"taskState", K::TaskState},
};
constexpr ArgSpec session_time_args[] = {{"seconds", K::U64}, {"breakSeconds", K::U64}};
constexpr ArgSpec start_break_args[] = {
    {"breakType", K::Text},
    {"reason", K::OptText},
    {"intendedDurationSeconds", K::U64},
    {"projectId", K::OptI64},
    {"projectName", K::OptText},
    {"taskId", K::OptI64},
    {"taskName", K::OptText},
};
constexpr ArgSpec countdown_args[] = {{"app", K::App}, {"secs", K::U64}, {"settingsState", K::SettingsState}};
constexpr ArgSpec task_time_args[] = {{"projectId", K::U64}, {"taskId", K::U64}};
constexpr ArgSpec project_time_args[] = {{"projectId", K::U64}};
constexpr ArgSpec range_args[] = {{"startDate", K::Text}, {"endDate", K::Text}};
constexpr ArgSpec new_session_args[] = {{"userId", K::OptText}};
constexpr ArgSpec credentials[] = {{"email", K::Text}, {"password", K::Text}};
constexpr ArgSpec login_status_args[] = {{"value", K::Bool}, {"user", K::OptUser}};
constexpr ArgSpec manager_only[] = {{"manager", K::AutostartManager}};
constexpr ArgSpec user_id[] = {{"userId", K::I64}};
constexpr ArgSpec user_id_json[] = {{"userId", K::I64}, {"jsonData", K::Text}};
constexpr ArgSpec sync_config_args[] = {{"config", K::SyncConfig}};
constexpr ArgSpec interval_args[] = {{"interval", K::IntervalData}};
constexpr ArgSpec access_token_args[] = {{"accessToken", K::Text}};

constexpr std::array table{
    // Application shell and command layer
    CommandSpec{"is_logged_in", S, none, R::Bool, false},
    CommandSpec{"get_app_version", S, none, R::Text, false},
    CommandSpec{"check_network_status", A, none, R::Bool, false},
    CommandSpec{"debug_environment_variables", A, none, R::Text, false},
    CommandSpec{"check_for_updates", A, app_only, R::Record, true},
    CommandSpec{"download_and_install_update", A, app_only, R::Text, true},
    // Time tracking and breaks
    CommandSpec{"get_project", S, project_state, R::OptRecord, false},
    CommandSpec{"get_task", S, task_state, R::OptRecord, false},
    CommandSpec{"save_project", S, save_project_args, R::Text, true},
    CommandSpec{"save_task", S, save_task_args, R::Text, true},
    CommandSpec{"get_settings", S, settings_state, R::Record, true},
    CommandSpec{"save_settings", S, save_settings_args, R::Text, true},
    CommandSpec{"start_tracking_users_activity", A, start_tracking_args, R::Text, true},
    CommandSpec{"stop_tracking_users_activity", A, none, R::Text, true},
    CommandSpec{"pause_tracking_users_activity", A, none, R::Text, true},
    CommandSpec{"resume_tracking_users_activity", A, none, R::Text, true},
    CommandSpec{"save_current_session_time", A, session_time_args, R::Null, true},
    CommandSpec{"get_today_total_time", A, none, R::U64, false},
    CommandSpec{"get_today_break_time_cmd", A, none, R::U64, false},
    CommandSpec{"start_break_tracking", A, start_break_args, R::JsonObject, true},
    CommandSpec{"end_break_tracking", A, none, R::JsonObject, true},
    CommandSpec{"get_break_status", A, none, R::JsonObject, true},
    CommandSpec{"check_break_on_startup", A, none, R::JsonObject, true},
    CommandSpec{"start_countdown", S, countdown_args, R::Text, true},
    CommandSpec{"get_tracking_status", S, none, R::JsonObject, false},
    CommandSpec{"get_recording_status", S, none, R::Text, false},
    CommandSpec{"get_all_time_stats", S, none, R::JsonObject, false},
    CommandSpec{"get_task_time_today", S, task_time_args, R::U64, false},
    CommandSpec{"get_project_time_today", S, project_time_args, R::U64, false},
    CommandSpec{"get_time_tracking_range", S, range_args, R::JsonObject, true},
    CommandSpec{"get_today_time_breakdown", S, none, R::JsonObject, false},
    // Activity logger and metrics
    CommandSpec{"start_new_session", S, new_session_args, R::Text, true},
    CommandSpec{"end_current_session", S, none, R::Record, true},
    CommandSpec{"get_session_stats", S, none, R::JsonObject, true},
    CommandSpec{"get_recent_intervals", S, none, R::RecordList, true},
    CommandSpec{"get_productivity_insights", S, none, R::JsonObject, true},
    // Authentication and local caches
    CommandSpec{"login_desktop_offline", A, credentials, R::Record, true},
    CommandSpec{"test_force_offline_login", A, credentials, R::Record, true},
    CommandSpec{"get_desktop_auth_status", A, none, R::Record, true},
    CommandSpec{"refresh_desktop_tokens", A, none, R::Record, true},
    CommandSpec{"logout_desktop", A, none, R::Text, true},
    CommandSpec{"set_login_status", A, login_status_args, R::Null, true},
    CommandSpec{"test_network_status", A, none, R::Record, true},
    CommandSpec{"test_is_online", A, none, R::Text, true},
    CommandSpec{"test_api_connectivity", A, none, R::Text, true},
    CommandSpec{"test_save_tokens", S, none, R::Text, true},
    CommandSpec{"test_load_tokens", S, none, R::Text, true},
    CommandSpec{"test_clear_tokens", S, none, R::Text, true},
    CommandSpec{"test_save_user_cache", A, none, R::Text, true},
    CommandSpec{"test_load_user_cache", A, none, R::Text, true},
    CommandSpec{"test_clear_user_cache", A, none, R::Text, true},
    CommandSpec{"enable_autostart", S, manager_only, R::Text, true},
    CommandSpec{"disable_autostart", S, manager_only, R::Text, true},
    CommandSpec{"is_autostart_enabled", S, manager_only, R::Bool, true},
    CommandSpec{"save_me_cache", A, user_id_json, R::Text, true},
    CommandSpec{"get_me_cache", A, user_id, R::OptText, true},
    CommandSpec{"is_me_cache_valid", A, user_id, R::Bool, true},
    CommandSpec{"clear_me_cache", A, user_id, R::Text, true},
    CommandSpec{"save_projects_cache", A, user_id_json, R::Text, true},
    CommandSpec{"get_projects_cache", A, user_id, R::OptText, true},
    CommandSpec{"is_projects_cache_valid", A, user_id, R::Bool, true},
    CommandSpec{"clear_projects_cache", A, user_id, R::Text, true},
    CommandSpec{"save_breaks_cache", A, user_id_json, R::Text, true},
    CommandSpec{"get_breaks_cache", A, user_id, R::OptText, true},
    CommandSpec{"is_breaks_cache_valid", A, user_id, R::Bool, true},
    CommandSpec{"clear_breaks_cache", A, user_id, R::Text, true},
    CommandSpec{"clear_all_expired_caches", A, none, R::Text, true},
    // Sync service
    CommandSpec{"get_sync_stats", A, none, R::OptRecord, true},
    CommandSpec{"update_sync_config", A, sync_config_args, R::Text, true},
    CommandSpec{"store_activity_data", A, interval_args, R::Text, true},
    CommandSpec{"set_access_token", A, access_token_args, R::Text, true},
    CommandSpec{"clear_access_token", A, none, R::Text, true},
    CommandSpec{"refresh_token_if_needed", A, none, R::Text, true},
    CommandSpec{"reset_sync_state", A, none, R::Text, true},
    CommandSpec{"get_sync_memory_status", A, none, R::Text, true},
    CommandSpec{"start_background_auto_sync", A, none, R::Text, true},
    CommandSpec{"stop_background_auto_sync", A, none, R::Text, true},
    CommandSpec{"prepare_app_shutdown", A, none, R::Text, true},
    CommandSpec{"force_sync_now", A, none, R::Text, true},
    CommandSpec{"perform_silent_sync", A, none, R::Text, true},
    CommandSpec{"debug_token_status", A, none, R::Text, true},
    CommandSpec{"debug_user_context", A, none, R::Text, true},
    CommandSpec{"debug_sync_timestamps", A, none, R::Text, true},
    CommandSpec{"force_sync_now_debug", A, none, R::Text, true},
    CommandSpec{"debug_sync_payload", A, none, R::Text, true},
    CommandSpec{"test_api_connection", A, none, R::Text, true},
    CommandSpec{"test_actual_api_call", A, none, R::Text, true},
};

static_assert(table.size() == 87);

}  // namespace

std::span<const CommandSpec> command_table() { return table; }

const CommandSpec* find_command(std::string_view name) {
  // Equality on std::string_view compares length first, then the bytes: no
  // case folding, trimming or prefix matching.
  auto it = std::ranges::find(table, name, &CommandSpec::name);
  return it == table.end() ? nullptr : &*it;
}

std::size_t command_index(const CommandSpec& spec) {
  return static_cast<std::size_t>(&spec - table.data());
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

}  // namespace velkorin::commands
