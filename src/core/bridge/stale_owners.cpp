#include "core/bridge/stale_owners.hpp"
#include "core/base/log.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

namespace velkorin::bridge {

void end_stale_port_owners(ProcessControl& processes, std::span<const std::uint16_t> ports,
                           const std::filesystem::path& own_executable) {
  log::err("❌ Failed to bind any TCP port. All ports are in use.\n");
  log::err("🔧 Attempting to clean up zombie processes...\n");
  for (const auto port : ports) {
    for (const auto pid : processes.listeners_of_port(port)) {
      if (pid == processes.self_pid() || processes.owner(pid) != processes.self_uid()) continue;
      const auto exe = processes.executable(pid);
      if (own_executable.empty() || !exe || *exe != own_executable) continue;
      log::err("🔧 Found process {} using port {}, attempting to kill...\n", pid, port);
      (void)processes.terminate(pid);
    }
  }
}

}  // namespace velkorin::bridge
