#pragma once
// How long the user has given no input.
#include <chrono>
#include <expected>
#include <string>

namespace velkorin {

class IdleProbe {
public:
  virtual ~IdleProbe() = default;
  // Time since the last keyboard or pointer input on the desktop.
  virtual std::expected<std::chrono::milliseconds, std::string> idle_time() = 0;
};

}  // namespace velkorin
