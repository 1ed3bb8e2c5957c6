#pragma once
// When every endpoint port is taken: ends earlier instances of this very
// program (same executable, same user) that still hold one of them. Anything
// else keeps running. The endpoint is not retried in this run.
#include "core/platform/process_control.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace velkorin::bridge {

void end_stale_port_owners(ProcessControl& processes, std::span<const std::uint16_t> ports,
                           const std::filesystem::path& own_executable);

}  // namespace velkorin::bridge
