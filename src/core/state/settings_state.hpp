#pragma once
// The managed holder of the tracking settings: empty until the front end saves
// some; readers then get the default Settings. Include
// "core/model/settings.hpp" where the values are used.
#include <memory>
#include <optional>

namespace velkorin {

struct Settings;

class SettingsState {
public:
  SettingsState();
  ~SettingsState();
  SettingsState(const SettingsState&) = delete;
  SettingsState& operator=(const SettingsState&) = delete;

  std::optional<Settings> get() const;
  // The saved settings, or the defaults when none were saved.
  Settings current() const;
  // Replaces the whole value.
  void set(Settings settings);

private:
  struct Slot;
  std::unique_ptr<Slot> slot_;
};

}  // namespace velkorin
