#include "core/platform/fake/fake_clock.hpp"

namespace velkorin {

FakeClock::FakeClock(SystemTime start, bool auto_advance) : start_(start), auto_advance_(auto_advance) {}

Clock::SystemTime FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return start_ + elapsed_;
}

Clock::SteadyTime FakeClock::steady_now() const {
  std::lock_guard lock(mutex_);
  return SteadyTime{} + elapsed_;
}

Clock::BootTime FakeClock::boot_now() const {
  std::lock_guard lock(mutex_);
  return BootTime{} + elapsed_ + suspended_;
}

bool FakeClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ++sleeps_begun_;
  if (auto_advance_) {
    elapsed_ += duration;
    changed_.notify_all();
    return !stop.stop_requested();
  }
  const auto deadline = elapsed_ + duration;
  const auto sleeper = sleepers_.insert(sleepers_.end(), {deadline, stop});
  changed_.notify_all();
  changed_.wait(lock, stop, [&] { return elapsed_ >= deadline; });
  sleepers_.erase(sleeper);
  return !stop.stop_requested();
}

void FakeClock::advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  elapsed_ += by;
  changed_.notify_all();
}

void FakeClock::set_now(SystemTime when) {
  std::lock_guard lock(mutex_);
  start_ = when - elapsed_;
  changed_.notify_all();
}

void FakeClock::suspend(std::chrono::milliseconds for_how_long) {
  std::lock_guard lock(mutex_);
  suspended_ += for_how_long;
  start_ += for_how_long;
}

void FakeClock::set_auto_advance(bool on) {
  std::lock_guard lock(mutex_);
  auto_advance_ = on;
}

int FakeClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(sleepers_.size());
}

std::uint64_t FakeClock::sleeps_begun() const {
  std::lock_guard lock(mutex_);
  return sleeps_begun_;
}

std::optional<Clock::SteadyTime> FakeClock::next_deadline() const {
  std::lock_guard lock(mutex_);
  std::optional<std::chrono::milliseconds> earliest;
  for (const auto& s : sleepers_)
    if (s.deadline > elapsed_ && !s.stop.stop_requested() && (!earliest || s.deadline < *earliest))
      earliest = s.deadline;
  if (!earliest) return std::nullopt;
  return SteadyTime{} + *earliest;
}

}  // namespace velkorin
