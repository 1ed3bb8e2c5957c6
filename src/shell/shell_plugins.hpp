#pragma once
// The shell's own operations that pages call: events, windows, the key-value
// store and notifications.
#include "shell/event_hub.hpp"
#include "shell/page_bridge.hpp"
#include "shell/store_file.hpp"

#include <expected>
#include <functional>
#include <string>

namespace velkorin {

struct WindowOperations {
  std::function<std::expected<void, std::string>(const std::string&label)> show, hide, set_focus, prepare, release;
};

// Shows one desktop notification.
using Notifier = std::function<std::expected<void, std::string>(const std::string& title, const std::string& body)>;

void add_shell_plugins(PageBridge& bridge, EventHub& events, StoreFiles& stores, WindowOperations windows,
                       Notifier notify);

}  // namespace velkorin
