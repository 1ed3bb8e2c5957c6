#pragma once
// A token bucket on the monotonic clock: up to `burst` events at once, then
// `per_second` on average. It bounds what a peer can make the bridge store
// and what the bridge writes to the log, however fast lines arrive.
#include "core/platform/clock.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

namespace velkorin::bridge {

class Pace {
public:
  Pace(double per_second, double burst) : per_second_(per_second), burst_(burst), tokens_(burst) {}

  // True when one more event fits at `now`; it is then counted.
  bool take(Clock::SteadyTime now) {
    if (last_ && now > *last_)
      tokens_ = std::min(burst_, tokens_ + std::chrono::duration<double>(now - *last_).count() * per_second_);
    if (!last_ || now > *last_) last_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

private:
  double per_second_;
  double burst_;
  double tokens_;
  std::optional<Clock::SteadyTime> last_;
};

}  // namespace velkorin::bridge
