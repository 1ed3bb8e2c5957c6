#pragma once
#include "core/platform/env.hpp"

#include <map>
#include <mutex>

namespace velkorin {

// An in-memory environment for tests.
class FakeEnv final : public Env {
public:
  FakeEnv() = default;
  FakeEnv(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}

  std::optional<std::string> get(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::string(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void set(std::string_view name, std::string_view value) override {
    std::lock_guard lock(mutex_);
    values_[std::string(name)] = std::string(value);
  }
  void unset(std::string_view name) override {
    std::lock_guard lock(mutex_);
    values_.erase(std::string(name));
  }

private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

}  // namespace velkorin
