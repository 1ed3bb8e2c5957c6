#include "shell/access_control.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
namespace {

// The program's own permission: its command names, plus six window entries
// that name no command (the shell's window operations have other keys).
const std::vector<std::string> kOwnWindowPermission = {"create",
                                                       "center",
                                                       "setAlwaysOnTop",
                                                       "skipTaskbar",
                                                       "ignoreCursorEvents",
                                                       "close",
                                                       "set_login_status",
                                                       "get_recording_status",
                                                       "start_tracking_users_activity",
                                                       "stop_tracking_users_activity",
                                                       "pause_tracking_users_activity",
                                                       "resume_tracking_users_activity",
                                                       "enable_autostart",
                                                       "disable_autostart",
                                                       "is_autostart_enabled",
                                                       "save_settings",
                                                       "open_countdown_window",
                                                       "start_countdown",
                                                       "check_network_status",
                                                       "save_project",
                                                       "get_project",
                                                       "save_task",
                                                       "get_task",
                                                       "is_logged_in",
                                                       "get_tracking_status",
                                                       "get_storage_status",
                                                       "get_system_idle_ms",
                                                       "get_recording_status",
                                                       "get_settings",
                                                       "get_session_stats",
                                                       "get_recent_intervals",
                                                       "get_productivity_insights",
                                                       "start_new_session",
                                                       "end_current_session",
                                                       "get_today_total_time",
                                                       "get_project_time_today",
                                                       "get_task_time_today",
                                                       "get_today_time_breakdown",
                                                       "get_time_tracking_range",
                                                       "get_all_time_stats",
                                                       "set_access_token",
                                                       "clear_access_token",
                                                       "save_current_session_time",
                                                       "start_break_tracking",
                                                       "end_break_tracking",
                                                       "get_break_status",
                                                       "check_break_on_startup",
                                                       "force_sync_now",
                                                       "get_today_break_time_cmd",
                                                       "debug_token_status",
                                                       "test_api_connection",
                                                       "debug_token_validation",
                                                       "debug_sync_flow",
                                                       "debug_file_sync",
                                                       "debug_environment_variables",
                                                       "refresh_token_if_needed",
                                                       "debug_user_context",
                                                       "debug_sync_timestamps",
                                                       "reset_sync_state",
                                                       "force_sync_now_debug",
                                                       "debug_sync_payload",
                                                       "test_actual_api_call",
                                                       "start_background_auto_sync",
                                                       "stop_background_auto_sync",
                                                       "prepare_app_shutdown",
                                                       "perform_silent_sync",
                                                       "get_sync_memory_status",
                                                       "test_save_tokens",
                                                       "test_load_tokens",
                                                       "test_clear_tokens",
                                                       "test_save_user_cache",
                                                       "test_load_user_cache",
                                                       "test_clear_user_cache",
                                                       "test_is_online",
                                                       "test_api_connectivity",
                                                       "test_network_status",
                                                       "login_desktop_offline",
                                                       "get_desktop_auth_status",
                                                       "refresh_desktop_tokens",
                                                       "logout_desktop",
                                                       "test_force_offline_login",
                                                       "save_me_cache",
                                                       "get_me_cache",
                                                       "is_me_cache_valid",
                                                       "clear_me_cache",
                                                       "save_projects_cache",
                                                       "get_projects_cache",
                                                       "is_projects_cache_valid",
                                                       "clear_projects_cache",
                                                       "save_breaks_cache",
                                                       "get_breaks_cache",
                                                       "is_breaks_cache_valid",
                                                       "clear_breaks_cache",
                                                       "clear_all_expired_caches",
                                                       "get_app_version",
                                                       "check_for_updates",
                                                       "download_and_install_update"};

std::vector<std::string> ops(std::string_view plugin, std::initializer_list<std::string_view> names) {
  std::vector<std::string> keys;
  for (auto name : names) keys.push_back(plugin_key(plugin, name));
  return keys;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

}  // namespace

std::string plugin_key(std::string_view plugin, std::string_view operation) {
  return fmt::format("plugin:{}|{}", plugin, operation);
}

void AccessControl::grant(const std::vector<std::string>& labels, const std::vector<std::string>& keys) {
  for (const auto& key : keys) grants_[key].push_back(labels);
}

AccessControl AccessControl::standard() {
  AccessControl acl;
  const std::vector<std::string> main_only{"main"};
  const std::vector<std::string> shared{"countdown", "main"};

  // The main window's capability: the core default set, the key-value store
  // and the opener.
  acl.grant(main_only,
            join({ops("event", {"listen", "unlisten", "emit", "emit_to"}), ops("window", {"get_all_windows",
                                                                                          "scale_factor",
                                                                                          "inner_position",
                                                                                          "outer_position",
                                                                                          "inner_size",
                                                                                          "outer_size",
                                                                                          "is_fullscreen",
                                                                                          "is_minimized",
                                                                                          "is_maximized",
                                                                                          "is_focused",
                                                                                          "is_decorated",
                                                                                          "is_resizable",
                                                                                          "is_maximizable",
                                                                                          "is_minimizable",
                                                                                          "is_closable",
                                                                                          "is_visible",
                                                                                          "is_enabled",
                                                                                          "title",
                                                                                          "current_monitor",
                                                                                          "primary_monitor",
                                                                                          "available_monitors",
                                                                                          "monitor_from_point",
                                                                                          "cursor_position",
                                                                                          "theme",
                                                                                          "internal_toggle_maximize"}),
                  ops("webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}),
                  ops("app", {"name", "version", "shell_version"}),
                  ops("path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                               "is_absolute"}),
                  ops("store", {"load", "get_store", "set", "get", "has", "delete", "clear", "reset", "keys", "values",
                                "entries", "length", "reload", "save"}),
                  ops("opener", {"open_url", "reveal_item_in_dir"}), ops("opener", {"open_url"}),
                  // The idle watch makes the countdown's page ahead of time and releases it.
                  ops("window", {"prepare", "release"})}));

  // The capability shared by both windows.
  acl.grant(shared, join({ops("opener", {"open_url", "reveal_item_in_dir"}), ops("opener", {"open_path"})}));
  acl.grant(shared, kOwnWindowPermission);
  acl.grant(shared, ops("event", {"emit", "listen"}));
  acl.grant(shared, ops("window", {"center", "close", "create", "hide", "set_always_on_top", "set_focus",
                                   "set_ignore_cursor_events", "set_position", "set_skip_taskbar", "show"}));
  acl.grant(shared, ops("autostart", {"enable", "disable", "is_enabled"}));
  acl.grant(shared, ops("notification", {"is_permission_granted", "request_permission", "notify",
                                         "register_action_types", "register_listener", "cancel", "get_pending",
                                         "remove_active", "get_active", "check_permissions", "show", "batch",
                                         "list_channels", "delete_channel", "create_channel", "permission_state"}));
  acl.grant(shared, ops("updater", {"check", "download", "install", "download_and_install"}));
  return acl;
}

std::expected<void, std::string> AccessControl::check(std::string_view key, std::string_view window_label,
                                                      bool local_page) const {
  // No grant is given to a remote page: only our own embedded pages may call in.
  if (local_page) {
    if (auto it = grants_.find(key); it != grants_.end()) {
      for (const auto& labels : it->second)
        if (std::ranges::find(labels, window_label) != labels.end()) return {};
    }
  }
  return std::unexpected(fmt::format("Command {} not allowed by ACL", key));
}

}  // namespace velkorin
