#pragma once
// Time as every loop in the program sees it: injected so tests run on virtual time.
#include <chrono>
#include <stop_token>

namespace velkorin {

// The time since the machine booted, suspended time included.
struct BootClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<BootClock>;
  static constexpr bool is_steady = true;
};

class Clock {
public:
  using SystemTime = std::chrono::system_clock::time_point;
  using SteadyTime = std::chrono::steady_clock::time_point;
  using BootTime = BootClock::time_point;

  virtual ~Clock() = default;
  // Wall-clock time (for timestamps, dates and expiries).
  virtual SystemTime now() const = 0;
  // Monotonic time (for durations and deadlines).
  virtual SteadyTime steady_now() const = 0;
  // Monotonic time that also counts a suspend (for how long a person was away:
  // a suspended machine is no work, but the person was gone all the same).
  virtual BootTime boot_now() const = 0;
  // Sleeps for `duration` unless `stop` is requested first; returns false when stopped.
  virtual bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop = {}) = 0;
};

// The real clock, shared by the whole process.
Clock& system_clock();

}  // namespace velkorin
