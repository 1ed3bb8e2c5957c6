#pragma once
// A value behind its own mutex. Shared state is only ever copied out, tested or
// replaced whole under the lock, never held across a wait, so one small wrapper
// serves every guarded value of the process.
#include <mutex>
#include <utility>

namespace velkorin {

template <class T>
class Guarded {
public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Runs `fn` on the value with the lock held; keep `fn` short.
  template <class Fn>
  decltype(auto) with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(value_);
  }
  template <class Fn>
  decltype(auto) with(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(value_);
  }
  // The mutex itself, for the few routines that hold it across several steps.
  std::mutex& mutex() const { return mutex_; }
  // The value; only while holding mutex().
  T& value_locked() { return value_; }

private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace velkorin
