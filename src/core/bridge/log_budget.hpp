#pragma once
// The bridge's log lines, shared by all its connections: at most a steady
// number a second after a burst, so no peer can flood the log. Lines left out
// are counted and the count is said in the next line that passes.
#include "core/bridge/pace.hpp"
#include "core/platform/clock.hpp"

#include <cstdint>
#include <mutex>
#include <string>

#include <fmt/format.h>

namespace velkorin::bridge {

class LogBudget {
public:
  LogBudget(Clock& clock, double lines_per_second, double burst) : clock_(clock), pace_(lines_per_second, burst) {}

  template <class... Args>
  void err(fmt::format_string<Args...> format, Args&&... args) {
    std::lock_guard lock(mutex_);
    if (!pace_.take(clock_.steady_now())) {
      ++left_out_;
      return;
    }
    write(fmt::format(format, std::forward<Args>(args)...));
  }

private:
  void write(const std::string& line);

  Clock& clock_;
  std::mutex mutex_;
  Pace pace_;
  std::uint64_t left_out_ = 0;
};

}  // namespace velkorin::bridge
