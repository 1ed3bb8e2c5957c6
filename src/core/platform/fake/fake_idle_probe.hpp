#pragma once
// A scripted idle time for tests.
#include "core/platform/idle_probe.hpp"

#include <mutex>

namespace velkorin {

class FakeIdleProbe final : public IdleProbe {
public:
  void set_idle(std::chrono::milliseconds idle) {
    std::lock_guard lock(mutex_);
    result_ = idle;
  }
  void fail(std::string error) {
    std::lock_guard lock(mutex_);
    result_ = std::unexpected(std::move(error));
  }
  std::expected<std::chrono::milliseconds, std::string> idle_time() override {
    std::lock_guard lock(mutex_);
    return result_;
  }

private:
  std::mutex mutex_;
  std::expected<std::chrono::milliseconds, std::string> result_{std::chrono::milliseconds{0}};
};

}  // namespace velkorin
