#include "program.hpp"

#include "core/app/single_instance.hpp"
#include "core/app/startup.hpp"
#include "core/auth/auth_context.hpp"
#include "core/base/log.hpp"
#include "core/commands/auth_commands.hpp"
#include "core/commands/command_registry.hpp"
#include "core/commands/core_commands.hpp"
#include "core/commands/diagnostic_commands.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/commands/idle_commands.hpp"
#include "core/commands/logger_commands.hpp"
#include "core/commands/service_commands.hpp"
#include "core/commands/sync_commands.hpp"
#include "core/commands/tracking_commands.hpp"
#include "core/commands/update_commands.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/session_end.hpp"
#include "core/platform/autostart.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/platform/linux/x11_input_hooks.hpp"
#include "core/platform/private_dir.hpp"
#include "core/platform/process_probe.hpp"
#include "core/runtime/environment.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/store/db.hpp"
#include "core/store/device.hpp"
#include "core/sync/final_sync.hpp"
#include "core/sync/session_summary.hpp"
#include "core/sync/sync_hub.hpp"
#include "core/time/local_zone.hpp"
#include "core/totals/daily_totals.hpp"
#include "core/tracking/breaks.hpp"
#include "core/tracking/tracking_control.hpp"
#include "core/update/updater.hpp"
#include "shell/app_context.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/embedded_files.hpp"
#include "shell/page_commands.hpp"

#include <gtk/gtk.h>

#include <thread>

namespace velkorin {

namespace fs = std::filesystem;

Program::Program(Env& env, fs::path exe) : env_(env), exe_(std::move(exe)) {}

int Program::run() {
  store_ = new db::PoolSlot;
  state_ = new AppState(system_clock(), local_zone(env_, system_clock()), *store_);
  exit_ = new ExitSequence(*state_, system_clock());
  exit_->set_step(ExitStep::save_daily_totals, [state = state_] { save_daily_totals_on_exit(*state); });
  // Once the last writes are done, the store file alone holds the day.
  exit_->set_step(ExitStep::checkpoint_store, [store = store_] {
    if (!store->pool()) return;
    if (auto folded = db::checkpoint(*store); !folded)
      log::err("⚠️ The store's log stays beside it: {}\n", folded.error().display());
  });
  exit_->install_panic_hook();

  if (!take_folders_and_lock()) return 1;
  start_logger();

  log::out("🚀 Velkorin Desktop App starting...\n");
  log::out("{}", environment_report(env_));
  report_app_data_dir(*folders_);
  init_global_state(*state_);

  exit_->set_step(ExitStep::stop_recording, [this] {
    if (!state_->recording_active || !media_.capture) return;
    log::out("🎥 Stopping screen recording...\n");
    state_->recording_running = false;
    media_.capture->stop_current_chunk();
    state_->recording_active = false;
  });
  // Entries queued by the last moments of tracking reach the queue file.
  exit_->set_step(ExitStep::flush_uploads, [this] {
    if (media_.uploads) media_.uploads->queue.flush(std::chrono::seconds(2));
  });
  exit_->set_step(ExitStep::remove_port_file,
                  [this] { remove_own_port_file(env_, folders_->runtime / bridge::kPortFileName); });
  run_desktop();
}

namespace {

// Whether nothing can be written below `path`: it is there, and neither a
// folder nor a link.
bool takes_nothing_below(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status) && !fs::is_symlink(status);
}

}  // namespace

bool Program::take_folders_and_lock() {
  development_ = is_development_mode(env_);
  auto folders_found = Folders::from_env(env_, development_);
  if (!folders_found) {
    log::err("❌ {}\n", folders_found.error());
    return false;
  }
  // From here on every path names the data folder as it really is: the store
  // refuses a link anywhere in its path.
  if (auto app_data = prepare_app_data_dir(folders_found->app_data())) {
    folders_found->data_home = app_data->parent_path();
  } else {
    log::err("❌ {}\n", app_data.error());
    // A file in the folder's place takes nothing written below it, so the
    // window comes up and every screen says why nothing is kept (the store
    // fails on the same folder). A link, or a folder of another user's, would
    // take what the web view and the tray write through it: the program stays out.
    if (!takes_nothing_below(folders_found->app_data())) return false;
  }
  folders_ = new Folders(std::move(*folders_found));
  auto lock = take_instance_lock(*folders_, development_, linux_process_probe());
  if (!lock) return false;
  lock_.emplace(std::move(*lock));
  exit_->set_lock_file(lock_->path());
  return true;
}

void Program::start_logger() {
  // The activity logger watches the desktop through its own X connections,
  // which open on first use.
  device_ = new DeviceIdentity(*folders_);
  logger_ = new ActivityLogger(
      *state_, {.input = *new X11InputHooks(), .windows = *new X11ForegroundWindow(), .idle = *new X11IdleProbe()},
      *device_, env_, *folders_);
  // From here on a fault also ends the logger session.
  exit_->set_step(ExitStep::end_logger_session, [logger = logger_] { end_open_logger_session(*logger); });
}

void Program::run_desktop() {
  g_set_prgname("velkorin");
  if (!gtk_init_check(nullptr, nullptr)) {
    log::err("❌ Application failed to run: cannot open the display (is DISPLAY set?)\n");
    exit_->finish(1);
  }

  const auto context =
      run_context_creation({.service_url = env_.get_unicode(kApiBaseUrlVar).value_or(""), .development = development_});

  const bool automation = env_.get_unicode("VELKORIN_AUTOMATION") == "1";
  auto& env = env_;
  auto& state = *state_;
  auto& folders = *folders_;
  shell_ = new DesktopShell(context, embedded_frontend(), folders, automation);
  state.status_news.attach(*shell_);
  state.storage_news.attach(*shell_);

  auto* pool = new WorkerPool();
  auto* registry = new commands::CommandRegistry();
  commands::attach_core_commands(*registry);
  commands::attach_logger_commands(*registry, *logger_);
  commands::attach_idle_commands(*registry, logger_->idle);
  auto* credentials = make_secret_service_store().release();
  auto* sync_hub = new sync::SyncHub({.state = state,
                                      .credentials = *credentials,
                                      .env = env,
                                      .folders = folders,
                                      .computer_name = sync::computer_name(),
                                      .make_client = {}});
  commands::attach_sync_commands(*registry, *sync_hub);
  auto* auth_context = new auth::AuthContext{.credentials = *credentials,
                                             .env = env,
                                             .clock = system_clock(),
                                             .folders = folders,
                                             .net = auth::net_settings(env)};
  media_ = start_media_capture(state, env, folders, *auth_context);
  auto* tracking = new TrackingControl(*logger_, *pool, {.capture = media_.capture, .sync = sync_hub});
  auto* breaks = new BreakControl(state, *device_, media_.capture);
  commands::attach_tracking_commands(*registry, *tracking, *breaks);
  auto* autostart = make_xdg_autostart(folders.config_home, "velkorin", exe_).release();
  commands::attach_auth_commands(*registry, *auth_context, *autostart);
  commands::attach_cache_commands(*registry, *auth_context);
  commands::attach_service_commands(*registry, *auth_context);
  commands::attach_diagnostic_commands(*registry, *auth_context);
  update::UpdaterSettings updater_settings{.endpoints = context.updater.endpoints,
                                           .pubkey = context.updater.pubkey,
                                           .current_version = std::string(commands::kAppVersion),
                                           .executable = exe_,
                                           .platform = {}};
  if (auto endpoint = env.get_unicode(kUpdateEndpointVar)) updater_settings.endpoints = {*endpoint};
  commands::attach_update_commands(
      *registry,
      [settings =
           std::move(updater_settings)]() -> std::expected<std::unique_ptr<update::UpdaterPort>, update::UpdaterError> {
        auto updater = update::Updater::create(settings);
        if (!updater) return std::unexpected(updater.error());
        return std::unique_ptr<update::UpdaterPort>(std::move(*updater));
      });
  auto* dispatcher = new commands::Dispatcher(*registry, state, *shell_, *pool);
  auto* steps =
      new StartupSteps(startup_steps(state, folders, make_bridge(state, *logger_, env, folders, exe_, *shell_)));
  steps->phase3.push_back([sync_hub](AppHandle& app) { sync_hub->init_sync_service(app); });
  steps->start_auto_sync = [sync_hub](AppHandle&) { return sync_hub->start_background_auto_sync(); };

  exit_->set_step(ExitStep::stop_auto_sync, [sync_hub] { sync_hub->auto_sync_running = false; });
  // Tracking stops as its command stops it, so the minute under way is saved
  // and the final sync after it delivers that minute with the rest.
  exit_->set_step(ExitStep::stop_tracking, [&state, tracking] {
    if (!state.is_tracking.load()) return;
    if (auto stopped = tracking->stop_tracking_users_activity(); !stopped)
      log::err("⚠️ Failed to stop tracking: {}\n", stopped.error());
  });
  exit_->set_step(ExitStep::final_sync, [sync_hub] { sync::final_sync(*sync_hub); });

  ShellHooks hooks;
  hooks.commands = page_command_sink(*dispatcher);
  hooks.start_deferred_startup = [shell = shell_, steps, &env] {
    std::thread([shell, steps, &env] { run_deferred_startup(*shell, *steps, system_clock(), env); }).detach();
  };
  hooks.close_main_requested = [exit = exit_, shell = shell_] { exit->request_close(*shell); };
  hooks.cleanup_on_exit = [exit = exit_] { exit->quit(); };
  hooks.display_lost = [exit = exit_] { exit->display_lost(); };
  exit_->finish(shell_->run(std::move(hooks)));
}

}  // namespace velkorin
