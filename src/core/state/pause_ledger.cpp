#include "core/state/pause_ledger.hpp"

namespace velkorin {

void PauseLedger::set(bool paused, Clock::SteadyTime now, std::atomic<bool>& flag) {
  bool turned;
  {
    std::lock_guard lock(mutex_);
    turned = paused != paused_since_.has_value();
    if (paused && !paused_since_) paused_since_ = now;
    if (!paused && paused_since_) {
      if (now > *paused_since_) paused_ += now - *paused_since_;
      paused_since_.reset();
    }
    flag = paused;
  }
  if (turned) changed.notify();
}

std::chrono::nanoseconds PauseLedger::unpaused(Clock::SteadyTime now) const {
  std::lock_guard lock(mutex_);
  // While paused the time stands at the pause's start.
  const auto at = paused_since_ && *paused_since_ < now ? *paused_since_ : now;
  return at.time_since_epoch() - paused_;
}

}  // namespace velkorin
