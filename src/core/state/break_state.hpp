#pragma once
// The process-wide state of the one break that may be open: whether it is,
// when it started (on the wall clock, which dates it, and on the boot-time
// clock, which measures it), how long it was meant to last, its type and
// reason, and the id of its stored row (empty: no row known). Held by AppState.
#include "core/base/guarded.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

struct BreakState {
  std::atomic<bool> break_active{false};
  std::atomic<std::uint64_t> break_start_time{0};         // Unix seconds
  std::atomic<std::int64_t> break_start_boot_ns{0};       // Clock::boot_now() since its epoch
  std::atomic<std::uint64_t> break_intended_duration{0};  // seconds
  Guarded<std::string> break_type;
  Guarded<std::optional<std::string>> break_reason;
  Guarded<std::string> break_db_id;
  // Held while a break is opened or closed, from the test of break_active to
  // the last change of state. A start that finds it held is refused (another
  // start or an end is under way); an end or a restore waits for it, so it
  // never interleaves with a start still storing its row.
  std::mutex claim;
};

}  // namespace velkorin
