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
  std::atomic<bool> BREAK_ACTIVE{false};
  std::atomic<std::uint64_t> BREAK_START_TIME{0};         // Unix seconds
  std::atomic<std::int64_t> BREAK_START_BOOT_NS{0};       // Clock::boot_now() since its epoch
  std::atomic<std::uint64_t> BREAK_INTENDED_DURATION{0};  // seconds
  Guarded<std::string> BREAK_TYPE;
  Guarded<std::optional<std::string>> BREAK_REASON;
  Guarded<std::string> BREAK_DB_ID;
  // Held while a break is opened or closed, from the test of BREAK_ACTIVE to
  // the last change of state. A start that finds it held is refused (another
  // start or an end is under way); an end or a restore waits for it, so it
  // never interleaves with a start still storing its row.
  std::mutex claim;
};

}  // namespace velkorin
