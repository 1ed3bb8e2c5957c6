#pragma once
// A complete command layer on fake time and a fake application, with a helper
// that makes one call and waits for its single reply.
#include "core/commands/dispatcher.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/state/app_state.hpp"

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace velkorin::testing {

// Sends one call the way the shell does and waits for the reply, long enough
// for a sanitizer build on a busy two-core machine. The promise is shared with
// the reply channel, so a reply that comes after the wait gave up lands in it
// rather than in this function's finished stack frame.
inline commands::Reply call_command(commands::Dispatcher& dispatcher, std::string name,
                                    commands::Payload args = nlohmann::json::object()) {
  auto promise = std::make_shared<std::promise<commands::Reply>>();
  auto future = promise->get_future();
  commands::ReplyChannel channel([promise](commands::Reply r) { promise->set_value(std::move(r)); });
  dispatcher.handle_page_call({std::move(name), std::move(args), "main", channel});
  if (future.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return {false, "<no reply>"};
  return future.get();
}

// The reply's JSON value; a failure as {"failed": its error text}.
inline nlohmann::json command_value(commands::Dispatcher& dispatcher, std::string name,
                                    commands::Payload args = nlohmann::json::object()) {
  auto reply = call_command(dispatcher, std::move(name), std::move(args));
  if (!reply.ok) return nlohmann::json{{"failed", nlohmann::json::parse(reply.json)}};
  return nlohmann::json::parse(reply.json);
}

struct CommandHarness {
  // 2026-01-01 00:00:00 UTC unless a test moves the clock.
  FakeClock clock;
  // Unpublished unless a test opens a store into it: store calls then fail
  // with the pool error.
  db::PoolSlot db;
  AppState state{clock, date::locate_zone("UTC"), db};
  FakeAppHandle app;

  commands::CommandRegistry registry;
  WorkerPool pool;
  commands::Dispatcher dispatcher{registry, state, app, pool};

  CommandHarness() = default;
  // The program's local zone, for tests of days that are not UTC's.
  explicit CommandHarness(const date::time_zone* zone) : state{clock, zone, db} {}

  commands::Reply call(std::string name, commands::Payload args = nlohmann::json::object()) {
    return call_command(dispatcher, std::move(name), std::move(args));
  }
  nlohmann::json value(std::string name, commands::Payload args = nlohmann::json::object()) {
    return command_value(dispatcher, std::move(name), std::move(args));
  }
};

inline std::string json_string(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace velkorin::testing
