#include "program_parts.hpp"

#include "core/app/single_instance.hpp"
#include "core/auth/access_token.hpp"
#include "core/base/log.hpp"
#include "core/bridge/browser_events.hpp"
#include "core/bridge/message_protocol.hpp"
#include "core/bridge/stale_owners.hpp"
#include "core/logger/interval_progress.hpp"
#include "core/logger/sessions.hpp"
#include "core/platform/files.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_screen_capture.hpp"
#include "core/platform/native_host_registry.hpp"
#include "core/platform/private_dir.hpp"
#include "core/platform/process_control.hpp"
#include "core/platform/socket_owner.hpp"
#include "core/store/activity_store.hpp"
#include "core/store/db.hpp"
#include "core/totals/daily_totals.hpp"
#include "core/tracking/breaks.hpp"

#include <unistd.h>

namespace velkorin {

namespace fs = std::filesystem;

void remove_own_port_file(const Env& env, const fs::path& file) {
  const auto port = env.get_unicode(bridge::kPortVar);
  if (const auto text = read_file(file); port && text && *text == *port) ::unlink(file.c_str());
}

Bridge make_bridge(AppState& state, ActivityLogger& logger, Env& env, const Folders& folders, const fs::path& exe,
                   AppHandle& app) {
  auto* native = new bridge::NativeMessaging(folders, system_clock(), *new XdgNativeHostRegistry(folders.config_home),
                                             {.executable = exe});
  auto* services = new bridge::BridgeServices{
      .state = state,
      .start_session = [&logger](std::string user_id) { (void)start_new_session(logger, std::move(user_id)); },
      .record_activity = [&state](const json::Value& payload) { return bridge::handle_browser_event(state, payload); },
      .register_extension = [native](std::string_view browser,
                                     std::string_view id) -> std::expected<void, std::string> {
        if (auto done = native->registry().register_extension_id(browser, id); !done)
          return std::unexpected(done.error());
        return {};
      },
      .focus_main_window =
          [&app] {
            (void)app.show_window("main");
            (void)app.focus_window("main");
          },
  };
  bridge::EndpointConfig config;
  config.port_file = folders.runtime / bridge::kPortFileName;
  auto* endpoint = new bridge::TcpEndpoint(
      state, env, config,
      [services](std::string_view line, bridge::Conversation& conversation) {
        return bridge::process_message(*services, line, conversation);
      },
      loopback_peer_uid, listening_socket_owners,
      [exe] {
        const std::string_view locks[] = {instance_lock_file_name(false), instance_lock_file_name(true)};
        return bridge::end_stale_port_owners(linux_process_control(), bridge::kEndpointPorts, exe, locks);
      });
  return {native, endpoint};
}

Media start_media_capture(AppState& state, Env& env, const Folders& folders, auth::AuthContext& auth) {
  auto* uploads =
      capture::init_upload_queue(
          env, folders, system_clock(),
          capture::signed_in_token(state.user_state,
                                   [&auth] { return auth::get_access_token(auth.credentials, auth.env, auth.clock); }))
          .release();
  return {uploads, new capture::MediaCapture({.state = state,
                                              .screens = *new X11ScreenCapture(),
                                              .desktop = *new X11ForegroundWindow(),
                                              .queue = uploads->queue,
                                              .work = folders.work()})};
}

StartupSteps startup_steps(AppState& state, const Folders& folders, Bridge bridge) {
  StartupSteps steps;
  steps.init_db = [&state, &folders]() -> std::expected<void, std::string> {
    // What an earlier version left readable by others becomes private before
    // anything is read or added.
    if (const auto narrowed = narrow_private_tree(folders.app_data()); narrowed > 0)
      log::out("🔒 Made {} files and folders in {} private to this user\n", narrowed, folders.app_data().string());
    if (auto opened = db::init_db(state.db, folders); !opened) {
      state.storage_news.store_failed();  // every screen says why nothing is kept
      return std::unexpected(opened.error().display());
    }
    return {};
  };
  steps.delete_malformed_intervals = [&state]() -> std::expected<std::uint64_t, std::string> {
    auto deleted = db::delete_malformed_intervals(state.db);
    if (!deleted) return std::unexpected(deleted.error().display());
    return *deleted;
  };
  steps.recover_open_interval = [&state] { recover_open_interval(state); };
  steps.phase1.push_back([&state](AppHandle&) {
    if (auto ready = init_activity_logger(state); !ready) log::err("Failed to initialize logger: {}\n", ready.error());
  });
  steps.phase1.push_back([&state](AppHandle&) {
    if (auto loaded = load_time_tracking_data(state); !loaded) {
      log::err("Failed to load time tracking data: {}\n", loaded.error().display());
    }
  });
  steps.phase2.push_back(
      [endpoint = bridge.endpoint](AppHandle&) { bridge::tcp_listener_thread(*endpoint, system_clock()); });
  steps.setup_native_messaging = [native = bridge.native] { native->setup_native_messaging(); };
  return steps;
}

}  // namespace velkorin
