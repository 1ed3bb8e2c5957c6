#pragma once
// Virtual time for tests. Sleepers wake when a test advances the clock past
// their deadline, or at once when auto-advance is on (then each sleep moves
// virtual time forward by its own length). Advancing moves all three clocks;
// set_now moves the wall clock alone (a clock change); suspend moves the wall
// and boot clocks but not the monotonic one, and wakes no sleeper.
#include "core/platform/clock.hpp"

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace velkorin {

class FakeClock final : public Clock {
public:
  explicit FakeClock(SystemTime start = SystemTime{std::chrono::seconds{1'767'225'600}}, bool auto_advance = false);

  SystemTime now() const override;
  SteadyTime steady_now() const override;
  BootTime boot_now() const override;
  bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop = {}) override;

  void advance(std::chrono::milliseconds by);
  void set_now(SystemTime when);
  void suspend(std::chrono::milliseconds for_how_long);
  void set_auto_advance(bool on);
  // Number of threads currently blocked in sleep_for (lets a test wait until a loop parks).
  int sleepers() const;
  // Number of sleep_for calls so far (lets a test see that a loop went round and parked again).
  std::uint64_t sleeps_begun() const;
  // The earliest deadline of the sleepers still asleep: not yet due and not
  // woken by their stop token (nothing when none is). Lets a test see that a
  // loop which sleeps until its next duty has parked, and when it will wake.
  std::optional<SteadyTime> next_deadline() const;

private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::chrono::milliseconds elapsed_{0};
  std::chrono::milliseconds suspended_{0};
  SystemTime start_;
  bool auto_advance_;
  struct Sleeper {
    std::chrono::milliseconds deadline;
    std::stop_token stop;
  };
  std::list<Sleeper> sleepers_;
  std::uint64_t sleeps_begun_ = 0;
};

}  // namespace velkorin
