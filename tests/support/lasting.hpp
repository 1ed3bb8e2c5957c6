#pragma once
// An object that lives as long as the test process, as the program's pieces
// live as long as the program: detached threads that a case leaves running
// (the exit's own) may touch it after the case ends.
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace velkorin::testing {

template <class T, class... Args>
T& lasting(Args&&... args) {
  static std::mutex mutex;
  static std::deque<std::unique_ptr<T>> kept;  // reachable to the end: no leak to report
  auto made = std::make_unique<T>(std::forward<Args>(args)...);
  std::lock_guard lock(mutex);
  return *kept.emplace_back(std::move(made));
}

}  // namespace velkorin::testing
