#include "shell/page_commands.hpp"

#include <utility>

namespace velkorin {

PageBridge::CommandSink page_command_sink(commands::Dispatcher& dispatcher) {
  return [&dispatcher](PageCall call) {
    dispatcher.handle_page_call(
        commands::Invocation{std::move(call.command), std::move(call.args), std::move(call.window_label),
                             commands::ReplyChannel([reply = std::move(call.reply)](commands::Reply r) mutable {
                               reply(r.ok, std::move(r.json));
                             })});
  };
}

}  // namespace velkorin
