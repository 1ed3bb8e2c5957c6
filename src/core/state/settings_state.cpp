#include "core/state/settings_state.hpp"

#include "core/base/guarded.hpp"
#include "core/model/settings.hpp"

namespace velkorin {

struct SettingsState::Slot {
  Guarded<std::optional<Settings>> value;
};

SettingsState::SettingsState() : slot_(std::make_unique<Slot>()) {}
SettingsState::~SettingsState() = default;

std::optional<Settings> SettingsState::get() const { return slot_->value.get(); }
Settings SettingsState::current() const { return slot_->value.get().value_or(Settings{}); }
void SettingsState::set(Settings settings) { slot_->value.set(std::move(settings)); }

}  // namespace velkorin
