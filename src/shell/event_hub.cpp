#include "shell/event_hub.hpp"

#include <algorithm>

namespace velkorin {

std::uint64_t EventHub::listen(const std::string& label, const std::string& event) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  listeners_[id] = {label, event};
  return id;
}

bool EventHub::unlisten(const std::string& label, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = listeners_.find(id);
  // A window removes only its own listeners.
  if (it == listeners_.end() || it->second.label != label) return false;
  listeners_.erase(it);
  return true;
}

void EventHub::forget_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& entry) { return entry.second.label == label; });
}

std::vector<std::string> EventHub::emit(const std::string& event, const std::string& payload_json,
                                        std::optional<std::string> target) {
  std::vector<std::string> labels;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, l] : listeners_) {
      if (l.event != event || (target && l.label != *target)) continue;
      if (std::ranges::find(labels, l.label) == labels.end()) labels.push_back(l.label);
    }
  }
  for (const auto& label : labels) deliver_(label, event, payload_json);
  return labels;
}

}  // namespace velkorin
