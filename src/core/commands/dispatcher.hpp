#pragma once
// The one entry through which every front-end call reaches a command body.
//
// How the shell uses it: after its own permission check, the web view's
// message handler builds an Invocation (command name, JSON arguments, calling
// window's label, and a ReplyChannel whose sink resolves or rejects the page's
// pending call) and calls `handle_page_call`. Exactly one Reply reaches the
// sink for every call: a command's result or refusal, or "Command {} not found"
// for a name without a body. Replies of asynchronous commands arrive later, on
// a worker thread; the sink must marshal them to the main loop itself.
//
// Synchronous commands are decoded, run and answered inline on the calling
// thread; asynchronous ones are moved whole onto the worker pool and decoded
// there. No exception leaves the dispatcher or a worker.
#include "core/commands/command_registry.hpp"
#include "core/commands/invocation.hpp"

#include <string>

namespace velkorin {
class WorkerPool;
}

namespace velkorin::commands {

class Dispatcher {
public:
  Dispatcher(const CommandRegistry& registry, AppState& state, AppHandle& app, WorkerPool& pool);

  // True when the name is a command with a body: its reply has been sent, or
  // will be sent by its task. False otherwise: the invocation is released
  // without a reply and the caller must answer "Command {} not found".
  bool invoke_dispatcher(Invocation invocation);

  // invoke_dispatcher, answering an unknown name with "Command {} not found".
  void handle_page_call(Invocation invocation);

private:
  void run(const CommandInfo& info, const Handler& handler, Invocation& invocation);

  const CommandRegistry& registry_;
  AppState& state_;
  AppHandle& app_;
  WorkerPool& pool_;
};

}  // namespace velkorin::commands
