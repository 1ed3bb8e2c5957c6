#include "core/time/unix_time.hpp"

namespace velkorin {

std::expected<std::uint64_t, std::string> unix_seconds(Clock::SystemTime when) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(when).time_since_epoch().count();
  if (seconds < 0) return std::unexpected(std::string(kClockBeforeEpoch));
  return static_cast<std::uint64_t>(seconds);
}

std::uint64_t unix_seconds_or_zero(Clock::SystemTime when) { return unix_seconds(when).value_or(0); }

}  // namespace velkorin
