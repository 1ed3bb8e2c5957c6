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
    case ArgKind::AutostartManager: return true;
    default: return false;
  }
}

bool is_optional(ArgKind kind) {
  return kind == ArgKind::OptText || kind == ArgKind::OptI64 || kind == ArgKind::OptUser;
}

namespace {

using K = ArgKind;
using R = ResultKind;
constexpr Mode S = Mode::Sync;
constexpr Mode A = Mode::Async;

constexpr std::span<const ArgRule> none{};
constexpr Windows no_window{};
constexpr std::string_view main_window_labels[] = {"main"};
constexpr Windows main_window{main_window_labels};

constexpr ArgRule app_only[] = {{"app", K::App}};
constexpr ArgRule project_state[] = {{"state", K::ProjectState}};
constexpr ArgRule task_state[] = {{"state", K::TaskState}};
constexpr ArgRule save_project_args[] = {{"id", K::U64}, {"name", K::Text}, {"state", K::ProjectState}};
constexpr ArgRule save_task_args[] = {{"id", K::U64}, {"name", K::Text}, {"state", K::TaskState}};
constexpr ArgRule settings_state[] = {{"state", K::SettingsState}};
constexpr ArgRule save_settings_args[] = {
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
constexpr ArgRule start_tracking_args[] = {
    {"app", K::App},
    {"settingsState", K::SettingsState},
    {"projectState", K::ProjectState},
    {"taskState", K::TaskState},
};
constexpr ArgRule session_time_args[] = {{"seconds", K::U64}, {"breakSeconds", K::U64}, {"date", K::OptText}};
constexpr ArgRule day_args[] = {{"date", K::OptText}};
constexpr ArgRule start_break_args[] = {
    {"breakType", K::Text},   {"reason", K::OptText},      {"intendedDurationSeconds", K::U64},
    {"projectId", K::OptI64}, {"projectName", K::OptText}, {"taskId", K::OptI64},
    {"taskName", K::OptText},
};
constexpr ArgRule countdown_args[] = {{"app", K::App}, {"secs", K::U64}, {"settingsState", K::SettingsState}};
constexpr ArgRule task_time_args[] = {{"projectId", K::U64}, {"taskId", K::U64}};
constexpr ArgRule project_time_args[] = {{"projectId", K::U64}};
constexpr ArgRule range_args[] = {{"startDate", K::Text}, {"endDate", K::Text}};
constexpr ArgRule new_session_args[] = {{"userId", K::OptText}};
constexpr ArgRule credentials[] = {{"email", K::Text}, {"password", K::Text}};
constexpr ArgRule service_request_args[] = {{"method", K::Text},
                                            {"path", K::Text},
                                            {"authorization", K::OptText},
                                            {"contentType", K::OptText},
                                            {"body", K::OptText}};
constexpr ArgRule login_status_args[] = {{"value", K::Bool}, {"user", K::OptUser}};
constexpr ArgRule manager_only[] = {{"manager", K::AutostartManager}};
constexpr ArgRule user_id[] = {{"userId", K::I64}};
constexpr ArgRule user_id_json[] = {{"userId", K::I64}, {"jsonData", K::Text}};
constexpr ArgRule sync_config_args[] = {{"config", K::SyncConfig}};
constexpr ArgRule interval_args[] = {{"interval", K::IntervalData}};
constexpr ArgRule access_token_args[] = {{"accessToken", K::Text}};

constexpr std::array table{
    // Application shell and command layer
    CommandInfo{"is_logged_in", S, none, R::Bool, false},
    CommandInfo{"get_app_version", S, none, R::Text, false},
    CommandInfo{"check_network_status", A, none, R::Bool, false},
    CommandInfo{"debug_environment_variables", A, none, R::Text, false},
    CommandInfo{"check_for_updates", A, app_only, R::Record, true},
    CommandInfo{"download_and_install_update", A, app_only, R::Text, true},
    // Time tracking and breaks
    CommandInfo{"get_project", S, project_state, R::OptRecord, false},
    CommandInfo{"get_task", S, task_state, R::OptRecord, false},
    CommandInfo{"save_project", S, save_project_args, R::Text, true},
    CommandInfo{"save_task", S, save_task_args, R::Text, true},
    CommandInfo{"get_settings", S, settings_state, R::Record, true},
    CommandInfo{"save_settings", S, save_settings_args, R::Text, true},
    CommandInfo{"start_tracking_users_activity", A, start_tracking_args, R::Text, true},
    CommandInfo{"stop_tracking_users_activity", A, none, R::Text, true},
    CommandInfo{"pause_tracking_users_activity", A, none, R::Text, true},
    CommandInfo{"resume_tracking_users_activity", A, none, R::Text, true},
    CommandInfo{"save_current_session_time", A, session_time_args, R::Null, true},
    CommandInfo{"get_today_total_time", A, day_args, R::U64, false},
    CommandInfo{"get_today_break_time_cmd", A, day_args, R::U64, false},
    CommandInfo{"start_break_tracking", A, start_break_args, R::JsonObject, true},
    CommandInfo{"end_break_tracking", A, none, R::JsonObject, true},
    CommandInfo{"get_break_status", A, none, R::JsonObject, true},
    CommandInfo{"check_break_on_startup", A, none, R::JsonObject, true},
    CommandInfo{"start_countdown", S, countdown_args, R::Text, true},
    CommandInfo{"get_tracking_status", S, none, R::JsonObject, false},
    CommandInfo{"get_storage_status", S, none, R::JsonObject, false},
    CommandInfo{"get_system_idle_ms", A, none, R::U64, true},
    CommandInfo{"get_recording_status", S, none, R::Text, false},
    CommandInfo{"get_all_time_stats", S, none, R::JsonObject, false},
    CommandInfo{"get_task_time_today", S, task_time_args, R::U64, false},
    CommandInfo{"get_project_time_today", S, project_time_args, R::U64, false},
    CommandInfo{"get_time_tracking_range", S, range_args, R::JsonObject, true},
    CommandInfo{"get_today_time_breakdown", S, none, R::JsonObject, false},
    // Activity logger and metrics
    CommandInfo{"start_new_session", S, new_session_args, R::Text, true},
    CommandInfo{"end_current_session", S, none, R::Record, true},
    CommandInfo{"get_session_stats", S, none, R::JsonObject, true},
    CommandInfo{"get_recent_intervals", S, none, R::RecordList, true},
    CommandInfo{"get_productivity_insights", S, none, R::JsonObject, true},
    // Authentication and local caches
    CommandInfo{"login_desktop_offline", A, credentials, R::Record, true},
    CommandInfo{"test_force_offline_login", A, credentials, R::Record, true},
    CommandInfo{"get_desktop_auth_status", A, none, R::Record, true},
    CommandInfo{"refresh_desktop_tokens", A, none, R::Record, true},
    CommandInfo{"logout_desktop", A, none, R::Text, true},
    CommandInfo{"set_login_status", A, login_status_args, R::Null, true},
    CommandInfo{"test_network_status", A, none, R::Record, true},
    CommandInfo{"test_is_online", A, none, R::Text, true},
    CommandInfo{"test_api_connectivity", A, none, R::Text, true},
    CommandInfo{"service_request", A, service_request_args, R::JsonObject, true, main_window},
    CommandInfo{"test_save_tokens", S, none, R::Text, true},
    CommandInfo{"test_load_tokens", S, none, R::Text, true},
    CommandInfo{"test_clear_tokens", S, none, R::Text, true},
    CommandInfo{"test_save_user_cache", A, none, R::Text, true},
    CommandInfo{"test_load_user_cache", A, none, R::Text, true},
    CommandInfo{"test_clear_user_cache", A, none, R::Text, true},
    CommandInfo{"enable_autostart", S, manager_only, R::Text, true},
    CommandInfo{"disable_autostart", S, manager_only, R::Text, true},
    CommandInfo{"is_autostart_enabled", S, manager_only, R::Bool, true},
    CommandInfo{"save_me_cache", A, user_id_json, R::Text, true},
    CommandInfo{"get_me_cache", A, user_id, R::OptText, true},
    CommandInfo{"is_me_cache_valid", A, user_id, R::Bool, true},
    CommandInfo{"clear_me_cache", A, user_id, R::Text, true},
    CommandInfo{"save_projects_cache", A, user_id_json, R::Text, true},
    CommandInfo{"get_projects_cache", A, user_id, R::OptText, true},
    CommandInfo{"is_projects_cache_valid", A, user_id, R::Bool, true},
    CommandInfo{"clear_projects_cache", A, user_id, R::Text, true},
    CommandInfo{"save_breaks_cache", A, user_id_json, R::Text, true},
    CommandInfo{"get_breaks_cache", A, user_id, R::OptText, true},
    CommandInfo{"is_breaks_cache_valid", A, user_id, R::Bool, true},
    CommandInfo{"clear_breaks_cache", A, user_id, R::Text, true},
    CommandInfo{"clear_all_expired_caches", A, none, R::Text, true},
    // Sync service (no window may call the first three)
    CommandInfo{"get_sync_stats", A, none, R::OptRecord, true, no_window},
    CommandInfo{"update_sync_config", A, sync_config_args, R::Text, true, no_window},
    CommandInfo{"store_activity_data", A, interval_args, R::Text, true, no_window},
    CommandInfo{"set_access_token", A, access_token_args, R::Text, true},
    CommandInfo{"clear_access_token", A, none, R::Text, true},
    CommandInfo{"refresh_token_if_needed", A, none, R::Text, true},
    CommandInfo{"reset_sync_state", A, none, R::Text, true},
    CommandInfo{"get_sync_memory_status", A, none, R::Text, true},
    CommandInfo{"start_background_auto_sync", A, none, R::Text, true},
    CommandInfo{"stop_background_auto_sync", A, none, R::Text, true},
    CommandInfo{"prepare_app_shutdown", A, none, R::Text, true},
    CommandInfo{"force_sync_now", A, none, R::Text, true},
    CommandInfo{"perform_silent_sync", A, none, R::Text, true},
    CommandInfo{"debug_token_status", A, none, R::Text, true},
    CommandInfo{"debug_user_context", A, none, R::Text, true},
    CommandInfo{"debug_sync_timestamps", A, none, R::Text, true},
    CommandInfo{"force_sync_now_debug", A, none, R::Text, true},
    CommandInfo{"debug_sync_payload", A, none, R::Text, true},
    CommandInfo{"test_api_connection", A, none, R::Text, true},
    CommandInfo{"test_actual_api_call", A, none, R::Text, true},
};

static_assert(table.size() == 90);

}  // namespace

std::span<const CommandInfo> command_table() { return table; }

const CommandInfo* find_command(std::string_view name) {
  // Equality on std::string_view compares length first, then the bytes: no
  // case folding, trimming or prefix matching.
  auto it = std::ranges::find(table, name, &CommandInfo::name);
  return it == table.end() ? nullptr : &*it;
}

std::size_t command_index(const CommandInfo& info) { return static_cast<std::size_t>(&info - table.data()); }

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

}  // namespace velkorin::commands
