#include "page-commands/page_command_list.hpp"

#include "core/commands/command_table.hpp"

#include <string>

namespace velkorin {

nlohmann::json page_command_list() {
  using namespace commands;
  auto list = nlohmann::json::object();
  for (const auto& info : command_table()) {
    if (info.windows.empty()) continue;
    auto windows = nlohmann::json::array();
    for (const auto label : info.windows) windows.push_back(label);
    // Injected arguments come from the program, never from the page.
    auto args = nlohmann::json::array();
    for (const auto& arg : info.args)
      if (!is_injected(arg.kind)) args.push_back({{"key", arg.key}, {"optional", is_optional(arg.kind)}});
    list[std::string(info.name)] = {{"windows", std::move(windows)}, {"args", std::move(args)}};
  }
  return list;
}

}  // namespace velkorin
