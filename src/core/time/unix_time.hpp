#pragma once
// Whole Unix seconds from the injected clock, for the logger's timestamps.
#include "core/platform/clock.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace velkorin {

inline constexpr const char* kClockBeforeEpoch = "system clock is set before the Unix epoch";

// Fails with kClockBeforeEpoch when the clock reads before 1970.
std::expected<std::uint64_t, std::string> unix_seconds(Clock::SystemTime when);
// The same, with such a clock read as 0.
std::uint64_t unix_seconds_or_zero(Clock::SystemTime when);
// The clock's present in signed Unix seconds, with a clock before 1970 read as 0.
inline std::int64_t now_unix_seconds(const Clock& clock) {
  return static_cast<std::int64_t>(unix_seconds_or_zero(clock.now()));
}

}  // namespace velkorin
