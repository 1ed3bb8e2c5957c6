#include "shell/desktop_shell.hpp"

#include "core/base/log.hpp"
#include "core/commands/command_table.hpp"
#include "shell/desktop_notifications.hpp"
#include "shell/display_loss.hpp"
#include "shell/main_loop.hpp"
#include "shell/shell_plugins.hpp"

#include <fmt/format.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <future>

namespace velkorin {
namespace {

std::string no_window(std::string_view label) { return fmt::format("window not found: {}", label); }

}  // namespace

DesktopShell::DesktopShell(const AppContext& context, const EmbeddedAssets& assets, const Folders& folders,
                           bool automation)
    : context_(context),
      folders_(folders),
      engine_(context, assets, folders, automation),
      events_([this](const std::string& label, const std::string& event, const std::string& payload) {
        if (auto* w = find(label)) w->deliver_event(event, payload);
      }),
      stores_(folders.app_data()),
      bridge_(context.access, [this](PageCall call) {
        if (hooks_.commands) return hooks_.commands(std::move(call));
        call.reply(false, nlohmann::json(commands::not_found_text(call.command)).dump());
      }) {
  WindowOperations window_ops;
  window_ops.show = [this](const std::string& l) { return show_window(l); };
  window_ops.hide = [this](const std::string& l) { return hide_window(l); };
  window_ops.set_focus = [this](const std::string& l) { return focus_window(l); };
  window_ops.prepare = [this](const std::string& l) { return prepare_window(l); };
  window_ops.release = [this](const std::string& l) { return release_window(l); };
  add_shell_plugins(bridge_, events_, stores_, window_ops, [this](const std::string& title, const std::string& body) {
    return show_desktop_notification(context_.product_name, title, body);
  });

  // With automation allowed (end-to-end tests), the driver's session drives the main window.
  if (automation) {
    g_signal_connect(engine_.context(), "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       auto* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, "velkorin");
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer s) -> WebKitWebView* {
                                          auto* w = static_cast<DesktopShell*>(s)->find("main");
                                          return w ? w->view() : nullptr;
                                        }),
                                        self);
                     }),
                     this);
  }

  WebKitWebView* first_view = nullptr;
  for (const auto& config : context.windows) {
    WindowCallbacks callbacks;
    callbacks.close_requested = [this](const std::string& label) {
      if (label != "main") {
        // The countdown window is only ever hidden; hiding releases its page until the next countdown.
        hide_window(label);
        return;
      }
      log::out("🔄 Window close requested - preparing graceful shutdown...\n");
      // The page saves the day's clock at once: the shutdown ends the program soon after.
      events_.emit("main-close-requested", "null");
      if (hooks_.close_main_requested) hooks_.close_main_requested();
    };
    callbacks.destroyed = [this](const std::string&) {
      if (tearing_down_) return;
      log::out("🔄 Window destroyed - performing final cleanup...\n");
      if (hooks_.cleanup_on_exit) hooks_.cleanup_on_exit();
    };
    callbacks.page_replaced = [this](const std::string& label) { events_.forget_window(label); };
    callbacks.notify = [this](const std::string& title, const std::string& body) {
      if (auto shown = show_desktop_notification(context_.product_name, title, body); !shown)
        log::err("⚠️ Notification failed: {}\n", shown.error());
    };
    windows_.push_back(
        std::make_unique<AppWindow>(config, context, engine_, bridge_, std::move(callbacks), first_view));
    if (!first_view) first_view = windows_.back()->view();
  }
}

DesktopShell::~DesktopShell() {
  tearing_down_ = true;
  for (auto id : signal_sources_) g_source_remove(id);
  tray_.reset();
  windows_.clear();
}

int DesktopShell::run(ShellHooks hooks) {
  setup(std::move(hooks));
  return run_loop();
}

void DesktopShell::setup(ShellHooks hooks) {
  hooks_ = std::move(hooks);
  setup_app();
  // Logging out or stopping the session asks politely first: end the way a
  // closed main window does, so the day's work is saved.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    signal_sources_.push_back(g_unix_signal_add(
        sig,
        [](gpointer self) -> gboolean {
          auto* shell = static_cast<DesktopShell*>(self);
          log::out("🔄 Termination requested - preparing graceful shutdown...\n");
          shell->events_.emit("main-close-requested", "null");
          if (shell->hooks_.close_main_requested) shell->hooks_.close_main_requested();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  // A lost display ends the program the way a close does, though the main loop cannot run again.
  if (hooks_.display_lost)
    watch_display_loss([lost = hooks_.display_lost] {
      log::out("🔄 Display lost - preparing graceful shutdown...\n");
      lost();
    });
}

int DesktopShell::run_loop() {
  running_ = true;
  gtk_main();
  running_ = false;
  return exit_code_;
}

void DesktopShell::setup_app() {
  if (auto* main = find("main")) {
    main->show();
    log::out("🪟 Main window shown\n");
  }
  setup_system_tray();
  if (hooks_.start_deferred_startup) hooks_.start_deferred_startup();
  log::out("✅ Application setup completed (deferred initialization started)\n");
}

void DesktopShell::setup_system_tray() {
  TrayActions actions;
  actions.menu = [this](const std::string& id) { on_tray_menu_event(id); };
  actions.toggle = [this] { on_tray_toggle(); };
  auto tray = Tray::create(context_, folders_.app_data() / "icons", std::move(actions));
  if (!tray) {
    // Without a tray the windows still work; the program goes on.
    log::err("⚠️ Tray unavailable: {}\n", tray.error());
    return;
  }
  tray_ = std::move(*tray);
  log::out("✅ System tray initialized successfully\n");
}

void DesktopShell::on_tray_menu_event(const std::string& id) {
  auto* main = find("main");
  if (!main) return;
  if (id == "show") {
    main->show();
    main->focus();
  } else if (id == "hide") {
    main->hide();
  } else if (id == "quit") {
    // Quit ends the program at once: no graceful shutdown, no final sync.
    if (hooks_.cleanup_on_exit) hooks_.cleanup_on_exit();
    exit(0);
  }
}

void DesktopShell::on_tray_toggle() {
  auto* main = find("main");
  if (!main) return;
  if (main->visible()) {
    main->hide();
  } else {
    main->show();
    main->focus();
  }
}

AppWindow* DesktopShell::find(std::string_view label) const {
  for (const auto& w : windows_)
    if (w->label() == label) return w.get();
  return nullptr;
}

std::expected<void, std::string> DesktopShell::on_main(std::string_view label, std::function<void(AppWindow&)> action) {
  if (!find(label)) return std::unexpected(no_window(label));
  run_on_main([this, label = std::string(label), action = std::move(action)] {
    if (auto* w = find(label)) action(*w);
  });
  return {};
}

std::expected<void, std::string> DesktopShell::emit(std::string_view event, std::string payload_json) {
  run_on_main([this, event = std::string(event), payload = std::move(payload_json)] { events_.emit(event, payload); });
  return {};
}

bool DesktopShell::has_window(std::string_view label) const { return find(label) != nullptr; }

std::expected<void, std::string> DesktopShell::show_window(std::string_view label) {
  return on_main(label, [](AppWindow& w) { w.show(); });
}

std::expected<void, std::string> DesktopShell::hide_window(std::string_view label) {
  return on_main(label, [](AppWindow& w) { w.hide(); });
}

std::expected<void, std::string> DesktopShell::focus_window(std::string_view label) {
  return on_main(label, [](AppWindow& w) { w.focus(); });
}

std::expected<void, std::string> DesktopShell::prepare_window(std::string_view label) {
  return on_main(label, [](AppWindow& w) { w.prepare_page(); });
}

std::expected<void, std::string> DesktopShell::release_window(std::string_view label) {
  auto* w = find(label);
  if (!w) return std::unexpected(no_window(label));
  if (!w->page_on_demand()) return std::unexpected(fmt::format("window {} keeps its page", label));
  // A shown window keeps its page: the release only counts for one waiting hidden.
  return on_main(label, [](AppWindow& window) { window.release_page(); });
}

std::expected<bool, std::string> DesktopShell::is_window_visible(std::string_view label) const {
  if (!find(label)) return std::unexpected(no_window(label));
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  run_on_main([this, label = std::string(label), answer] {
    auto* w = find(label);
    answer->set_value(w && w->visible());
  });
  // Off the main thread the answer needs a running loop; never hang a caller on it.
  if (future.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
    return std::unexpected("the main loop did not answer");
  return future.get();
}

void DesktopShell::exit(int code) {
  exit_code_ = code;
  run_on_main([this] {
    if (running_) gtk_main_quit();
  });
}

}  // namespace velkorin
