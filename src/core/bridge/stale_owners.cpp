#include "core/bridge/stale_owners.hpp"
#include "core/base/log.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <algorithm>
#include <vector>

namespace velkorin::bridge {

std::size_t end_stale_port_owners(ProcessControl& processes, std::span<const std::uint16_t> ports,
                                  const std::filesystem::path& own_executable,
                                  std::span<const std::string_view> lock_names) {
  std::vector<pid_t> ended;
  if (own_executable.empty()) return 0;
  for (const auto port : ports) {
    for (const auto pid : processes.listeners_of_port(port)) {
      if (pid == processes.self_pid() || processes.owner(pid) != processes.self_uid()) continue;
      if (std::find(ended.begin(), ended.end(), pid) != ended.end()) continue;
      const auto exe = processes.executable(pid);
      if (!exe || *exe != own_executable) continue;
      const bool live = std::any_of(lock_names.begin(), lock_names.end(),
                                    [&](std::string_view name) { return processes.holds_lock_named(pid, name); });
      if (live) continue;
      log::err("🔧 Process {} holds port {} without its instance lock: asking it to end\n", pid, port);
      if (processes.terminate(pid)) ended.push_back(pid);
    }
  }
  return ended.size();
}

}  // namespace velkorin::bridge
