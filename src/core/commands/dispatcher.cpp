#include "core/commands/dispatcher.hpp"

#include "core/runtime/worker_pool.hpp"

#include <fmt/format.h>

#include <exception>

namespace velkorin::commands {

namespace {

Reply failure(std::string_view text) {
  // A JSON string; dump() cannot fail on text we escape with replacement.
  return {false, nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace

Dispatcher::Dispatcher(const CommandRegistry& registry, AppState& state, AppHandle& app, WorkerPool& pool)
    : registry_(registry), state_(state), app_(app), pool_(pool) {}

bool Dispatcher::invoke_dispatcher(Invocation invocation) {
  const auto* info = find_command(invocation.command);
  const Handler* handler = info == nullptr ? nullptr : registry_.handler(*info);
  if (handler == nullptr) return false;

  if (info->mode == Mode::Sync) {
    run(*info, *handler, invocation);
    return true;
  }
  auto reply = invocation.reply;
  bool queued = pool_.post(
      [this, info, handler, invocation = std::move(invocation)]() mutable { run(*info, *handler, invocation); });
  // Only when the program is already shutting down: the call is still owed
  // its one answer.
  if (!queued) reply.send(failure("The application is shutting down"));
  return true;
}

void Dispatcher::handle_page_call(Invocation invocation) {
  auto reply = invocation.reply;
  auto name = invocation.command;
  if (!invoke_dispatcher(std::move(invocation))) reply.send(failure(not_found_text(name)));
}

void Dispatcher::run(const CommandInfo& info, const Handler& handler, Invocation& invocation) {
  Reply reply;
  try {
    auto args = decode_arguments(info, invocation.args);
    if (!args) {
      reply = failure(args.error());
    } else {
      Call call(info, std::move(*args), state_, app_, invocation.window_label);
      auto result = handler(call);
      if (!result) {
        reply = failure(result.error());
      } else if (auto text = serialise(*result)) {
        reply = {true, std::move(*text)};
      } else {
        reply = failure(text.error());
      }
    }
  } catch (const std::exception& e) {
    reply = failure(fmt::format("Command {} failed: {}", info.name, e.what()));
  } catch (...) {
    reply = failure(fmt::format("Command {} failed", info.name));
  }
  invocation.reply.send(std::move(reply));
}

}  // namespace velkorin::commands
