#include "shell/page_bridge.hpp"

#include "core/commands/command_table.hpp"
#include "core/json/value.hpp"

#include <fmt/format.h>

namespace velkorin {
namespace {

std::string json_text(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

void PageBridge::add_plugin(const std::string& name, std::set<std::string, std::less<>> operations, Operation handler) {
  plugins_[name] = {std::move(operations), std::move(handler)};
}

std::string PageBridge::envelope(bool ok, std::string_view json) {
  return ok ? fmt::format(R"({{"ok":true,"value":{}}})", json) : fmt::format(R"({{"ok":false,"error":{}}})", json);
}

void PageBridge::handle(const std::string& label, bool local_page, std::string_view message, Reply reply) const {
  const auto fail = [&](std::string_view text) { reply(envelope(false, json_text(text))); };
  // Bounded nesting: a hostile page must not exhaust the stack of whoever
  // copies or prints its arguments.
  auto parsed = json::parse_json(message);
  if (!parsed || !parsed->is_object()) return fail("malformed page call");
  const auto cmd = parsed->find("cmd");
  if (cmd == parsed->end() || !cmd->is_string()) return fail("malformed page call");
  const std::string key = cmd->get<std::string>();

  // Nothing runs and no argument is read before the grant check.
  if (auto allowed = access_.check(key, label, local_page); !allowed) return fail(allowed.error());
  nlohmann::json args = nlohmann::json::object();
  if (const auto given = parsed->find("args"); given != parsed->end()) args = std::move(*given);

  if (key.starts_with("plugin:")) {
    const auto bar = key.find('|');
    if (bar == std::string::npos) return fail(commands::not_found_text(key));
    const auto name = std::string_view(key).substr(7, bar - 7);
    const auto operation = std::string_view(key).substr(bar + 1);
    const auto it = plugins_.find(name);
    if (it == plugins_.end() || !it->second.operations.contains(operation)) return fail(commands::not_found_text(key));
    std::expected<nlohmann::json, std::string> result;
    try {
      result = it->second.handler(label, operation, args);
    } catch (const std::exception& e) {
      result = std::unexpected(std::string(e.what()));
    }
    if (!result) return fail(result.error());
    return reply(envelope(true, result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
  }

  if (!commands_) return fail(commands::not_found_text(key));
  commands_(PageCall{label, key, std::move(args), [reply](bool ok, std::string json) { reply(envelope(ok, json)); }});
}

}  // namespace velkorin
