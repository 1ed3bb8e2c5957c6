#include "shell/access_control.hpp"

#include "core/commands/command_table.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
namespace {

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
  acl.grant(shared, ops("event", {"emit", "listen"}));
  acl.grant(shared, ops("window", {"center", "close", "create", "hide", "set_always_on_top", "set_focus",
                                   "set_ignore_cursor_events", "set_position", "set_skip_taskbar", "show"}));
  acl.grant(shared, ops("autostart", {"enable", "disable", "is_enabled"}));
  acl.grant(shared, ops("notification", {"is_permission_granted", "request_permission", "notify",
                                         "register_action_types", "register_listener", "cancel", "get_pending",
                                         "remove_active", "get_active", "check_permissions", "show", "batch",
                                         "list_channels", "delete_channel", "create_channel", "permission_state"}));
  acl.grant(shared, ops("updater", {"check", "download", "install", "download_and_install"}));

  // The program's own commands, each to the windows its declaration names.
  for (const auto& info : commands::command_table())
    if (!info.windows.empty()) acl.grant({info.windows.begin(), info.windows.end()}, {std::string(info.name)});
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
