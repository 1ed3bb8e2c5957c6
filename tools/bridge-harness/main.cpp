// The program's browser bridge alone, wired as the program wires it, for the
// front end's browser tests: a signed-in user who is tracking, a real store
// and extension registry in a given folder, and the loopback endpoint.
//   velkorin-bridge-harness FOLDER PORT
// Prints "listening PORT" once the endpoint serves, then answers each line
// "report" on standard input with one JSON line: the stored browser events,
// the sessions started by a browser login and the registry file's text.
#include "core/bridge/browser_events.hpp"
#include "core/bridge/extension_registry.hpp"
#include "core/bridge/message_protocol.hpp"
#include "core/bridge/tcp_endpoint.hpp"
#include "core/json/write.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/env.hpp"
#include "core/platform/files.hpp"
#include "core/platform/socket_owner.hpp"
#include "core/store/db.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace velkorin;

class MapEnv final : public Env {
public:
  std::optional<std::string> get(std::string_view) const override { return std::nullopt; }
  void set(std::string_view, std::string_view) override {}
  void unset(std::string_view) override {}
};

std::int64_t stored_browser_events(db::PoolSlot& slot) {
  auto connection = db::connect(slot);
  if (!connection) return -1;
  auto statement = (*connection)->prepare("SELECT count(*) FROM browser_events");
  if (!statement || !statement->step().value_or(false)) return -1;
  return statement->get_int64(0).value_or(-1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velkorin-bridge-harness FOLDER PORT\n");
    return 2;
  }
  const auto folders = Folders::rooted_at(argv[1]);
  const auto port = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10));
  static db::PoolSlot slot;
  if (auto opened = db::init_db(slot, folders); !opened) {
    std::fprintf(stderr, "the store did not open: %s\n", opened.error().display().c_str());
    return 1;
  }
  AppState state(system_clock(), nullptr, slot);
  User user;
  user.id = "42";
  user.userId = 42;
  user.organisationId = 7;
  state.user_state.set(user);
  state.login_status = true;
  state.is_tracking = true;

  std::atomic<int> sessions{0};
  bridge::ExtensionRegistryFiles registry(folders, system_clock(), [] { return std::expected<void, std::string>{}; });
  bridge::BridgeServices services{
      .state = state,
      .start_session =
          [&](std::string user_id) {
            ++sessions;
            state.logger.current_session_id.set("session-of-" + user_id);
          },
      .record_activity = [&](const json::Value& payload) { return bridge::handle_browser_event(state, payload); },
      .register_extension = [&](std::string_view browser, std::string_view id) -> std::expected<void, std::string> {
        if (auto done = registry.register_extension_id(browser, id); !done) return std::unexpected(done.error());
        return {};
      },
      .focus_main_window = [] {},
  };
  state.logger.current_session_id.set("harness-session");

  MapEnv env;
  bridge::EndpointConfig config;
  config.ports = {port};
  config.port_file = std::filesystem::path(argv[1]) / bridge::kPortFileName;
  bridge::TcpEndpoint endpoint(
      state, env, config,
      [&](std::string_view line, bridge::Conversation& conversation) {
        return bridge::process_message(services, line, conversation);
      },
      loopback_peer_uid, listening_socket_owners, [] { return std::size_t{0}; });
  std::atomic<bool> ended{false};
  std::jthread listener([&] {
    endpoint.start_tcp_listener();
    ended = true;
  });
  while (!endpoint.port()) {
    if (ended) {
      std::fprintf(stderr, "port %u cannot be bound\n", static_cast<unsigned>(port));
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::cout << "listening " << *endpoint.port() << std::endl;

  const auto registry_file = folders.app_data() / bridge::kRegistryFileName;
  for (std::string line; std::getline(std::cin, line);) {
    if (line != "report") continue;
    auto text = read_file(registry_file);
    json::Writer w;
    w.begin_object()
        .field("browser_events", stored_browser_events(slot))
        .field("registry", text ? *text : std::string())
        .field("sessions_started", static_cast<std::int64_t>(sessions.load()))
        .end_object();
    std::cout << w.take() << std::endl;
  }
  endpoint.stop();
  return 0;
}
