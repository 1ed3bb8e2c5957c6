#include "shell/shell_plugins.hpp"

#include <fmt/format.h>

namespace velkorin {
namespace {

using Result = std::expected<nlohmann::json, std::string>;

std::string text_arg(const nlohmann::json& args, const char* key, const std::string& fallback = {}) {
  if (args.is_object() && args.contains(key) && args[key].is_string()) return args[key];
  return fallback;
}

std::string payload_text(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("payload")) return "null";
  return args["payload"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void add_shell_plugins(PageBridge& bridge, EventHub& events, StoreFiles& stores, WindowOperations windows,
                       Notifier notify) {
  bridge.add_plugin("event", {"listen", "unlisten", "emit", "emit_to"},
                    [&events](const std::string& label, std::string_view op, const nlohmann::json& args) -> Result {
                      const auto event = text_arg(args, "event");
                      if (op != "unlisten" && event.empty()) return std::unexpected("missing event name");
                      if (op == "listen") return events.listen(label, event);
                      if (op == "unlisten") {
                        if (!args.is_object() || !args.contains("id") || !args["id"].is_number_unsigned())
                          return std::unexpected("missing listener id");
                        return events.unlisten(label, args["id"].get<std::uint64_t>());
                      }
                      if (op == "emit") {
                        events.emit(event, payload_text(args));
                        return nullptr;
                      }
                      const auto target = text_arg(args, "target");
                      if (target.empty()) return std::unexpected("missing target window");
                      events.emit(event, payload_text(args), target);
                      return nullptr;
                    });

  bridge.add_plugin("window", {"show", "hide", "set_focus", "prepare", "release"},
                    [windows](const std::string& label, std::string_view op, const nlohmann::json& args) -> Result {
                      // Without a label a page works its own window.
                      const auto target = text_arg(args, "label", label);
                      const auto& action = op == "show"      ? windows.show
                                           : op == "hide"    ? windows.hide
                                           : op == "prepare" ? windows.prepare
                                           : op == "release" ? windows.release
                                                             : windows.set_focus;
                      if (!action) return std::unexpected(fmt::format("window {} is not available", op));
                      if (auto done = action(target); !done) return std::unexpected(done.error());
                      return nullptr;
                    });

  bridge.add_plugin(
      "store",
      {"load", "get", "set", "has", "delete", "clear", "reset", "keys", "values", "entries", "length", "reload",
       "save"},
      [&stores](const std::string&, std::string_view op, const nlohmann::json& args) { return stores.call(op, args); });

  bridge.add_plugin("notification", {"is_permission_granted", "request_permission", "permission_state", "notify"},
                    [notify](const std::string&, std::string_view op, const nlohmann::json& args) -> Result {
                      if (op == "is_permission_granted") return true;
                      if (op == "request_permission" || op == "permission_state") return "granted";
                      const auto title = text_arg(args, "title");
                      if (auto shown = notify(title, text_arg(args, "body")); !shown)
                        return std::unexpected(shown.error());
                      return nullptr;
                    });
}

}  // namespace velkorin
