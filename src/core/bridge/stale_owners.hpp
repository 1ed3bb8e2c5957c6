#pragma once
// When every endpoint port is taken: ends earlier instances of this very
// program (same executable, same user) that hold one of them but no longer
// hold their single-instance lock, the mark of a live instance. A live
// instance is never signalled; anything else keeps running.
#include "core/platform/process_control.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace velkorin::bridge {

// The number of processes asked to end.
std::size_t end_stale_port_owners(ProcessControl& processes, std::span<const std::uint16_t> ports,
                                  const std::filesystem::path& own_executable,
                                  std::span<const std::string_view> lock_names);

}  // namespace velkorin::bridge
