#pragma once
// Hands the page's program-command calls to the command dispatcher.
#include "core/commands/dispatcher.hpp"
#include "shell/page_bridge.hpp"

namespace velkorin {

// The dispatcher must outlive the returned sink.
PageBridge::CommandSink page_command_sink(commands::Dispatcher& dispatcher);

}  // namespace velkorin
