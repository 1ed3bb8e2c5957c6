#include "core/platform/env.hpp"

#include <cstdlib>
#include <mutex>
#include <string>

namespace velkorin {
namespace {

// getenv/setenv are not safe against each other across threads; serialise
// every access that goes through this object.
class ProcessEnv final : public Env {
public:
  std::optional<std::string> get(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }
  void set(std::string_view name, std::string_view value) override {
    std::lock_guard lock(mutex_);
    ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
  }
  void unset(std::string_view name) override {
    std::lock_guard lock(mutex_);
    ::unsetenv(std::string(name).c_str());
  }

private:
  mutable std::mutex mutex_;
};

}  // namespace

Env& process_env() {
  static ProcessEnv env;
  return env;
}

}  // namespace velkorin
