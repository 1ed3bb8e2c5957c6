#pragma once
#include "core/platform/autostart.hpp"

#include <optional>

namespace velkorin {

// In-memory autostart switch for tests; `failure` makes every call fail.
class FakeAutostart final : public Autostart {
public:
  std::expected<void, std::string> enable() override {
    if (failure) return std::unexpected(*failure);
    enabled = true;
    return {};
  }
  std::expected<void, std::string> disable() override {
    if (failure) return std::unexpected(*failure);
    enabled = false;
    return {};
  }
  std::expected<bool, std::string> is_enabled() override {
    if (failure) return std::unexpected(*failure);
    return enabled;
  }

  bool enabled = false;
  std::optional<std::string> failure;
};

}  // namespace velkorin
