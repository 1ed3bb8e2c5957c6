#pragma once
// Bridge services over a real store and logger session state on virtual time,
// with the registry and window calls recorded.
#include "core/bridge/bridge_services.hpp"
#include "core/bridge/browser_events.hpp"
#include "support/logger_fixture.hpp"

#include <string>
#include <utility>
#include <vector>

namespace velkorin::testing {

struct BridgeParts {
  BridgeParts() {
    parts.open_store();
    parts.state.user_state.set(user_42());
    // As after the logger's start-up: no session until one is started.
    parts.state.logger.current_session_id.set("");
  }

  LoggerParts parts;
  std::vector<std::string> sessions_started;
  std::vector<std::pair<std::string, std::string>> registered;
  std::string registry_error;  // when set, registrations fail with it
  int focused = 0;

  bridge::BridgeServices services{
      .state = parts.state,
      .start_session =
          [this](std::string user) {
            sessions_started.push_back(user);
            parts.state.logger.current_session_id.set("session-of-" + user);
          },
      .record_activity =
          [this](const json::Value& payload) { return bridge::handle_browser_event(parts.state, payload); },
      .register_extension = [this](std::string_view browser, std::string_view id) -> std::expected<void, std::string> {
        if (!registry_error.empty()) return std::unexpected(registry_error);
        registered.emplace_back(browser, id);
        return {};
      },
      .focus_main_window = [this] { ++focused; },
  };
};

}  // namespace velkorin::testing
