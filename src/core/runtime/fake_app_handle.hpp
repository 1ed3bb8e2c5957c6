#pragma once
// In-memory application handle for tests: records emitted events, keeps window
// visibility by label and remembers the exit code.
#include "core/runtime/app_handle.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace velkorin {

class FakeAppHandle final : public AppHandle {
public:
  struct Event {
    std::string name;
    std::string payload_json;
  };

  // Starts with the windows "main" (visible) and "countdown" (hidden).
  FakeAppHandle();

  std::expected<void, std::string> emit(std::string_view event, std::string payload_json) override;
  bool has_window(std::string_view label) const override;
  std::expected<void, std::string> show_window(std::string_view label) override;
  std::expected<void, std::string> hide_window(std::string_view label) override;
  std::expected<void, std::string> focus_window(std::string_view label) override;
  std::expected<bool, std::string> is_window_visible(std::string_view label) const override;
  void exit(int code) override;

  void remove_window(std::string_view label);
  std::vector<Event> events() const;
  std::optional<std::string> focused() const;
  std::optional<int> exit_code() const;

private:
  mutable std::mutex mutex_;
  std::map<std::string, bool, std::less<>> windows_;
  std::vector<Event> events_;
  std::optional<std::string> focused_;
  std::optional<int> exit_code_;
};

}  // namespace velkorin
