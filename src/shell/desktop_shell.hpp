#pragma once
// The running desktop application: the two windows, the tray, the page bridge
// and the engine they share. It is also the application handle the back end
// uses: every method may be called from any thread and is carried out on the
// main loop.
#include "core/platform/folders.hpp"
#include "core/runtime/app_handle.hpp"
#include "shell/app_context.hpp"
#include "shell/app_window.hpp"
#include "shell/embedded_files.hpp"
#include "shell/event_hub.hpp"
#include "shell/page_bridge.hpp"
#include "shell/store_file.hpp"
#include "shell/tray.hpp"
#include "shell/web_engine.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velkorin {

struct ShellHooks {
  PageBridge::CommandSink commands;              // the command dispatcher
  std::function<void()> start_deferred_startup;  // started by the setup, never awaited
  std::function<void()> close_main_requested;    // the graceful shutdown (the shell logs the request)
  std::function<void()> cleanup_on_exit;         // tray Quit and a destroyed window
  std::function<void()> display_lost;            // the X server gone: ends the process
};

class DesktopShell final : public AppHandle {
public:
  DesktopShell(const AppContext& context, const EmbeddedAssets& assets, const Folders& folders, bool automation);
  ~DesktopShell() override;

  // setup_app, then the main loop. Returns the exit code asked for through exit().
  int run(ShellHooks hooks);
  // The two halves of run(): tests drive the main context themselves in between.
  void setup(ShellHooks hooks);
  int run_loop();

  AppWindow* find(std::string_view label) const;

  std::expected<void, std::string> emit(std::string_view event, std::string payload_json) override;
  bool has_window(std::string_view label) const override;
  std::expected<void, std::string> show_window(std::string_view label) override;
  std::expected<void, std::string> hide_window(std::string_view label) override;
  std::expected<void, std::string> focus_window(std::string_view label) override;
  std::expected<bool, std::string> is_window_visible(std::string_view label) const override;
  void exit(int code) override;

  // The page of a window whose page comes on demand: made ahead of showing
  // (the window stays hidden), and released while the window is hidden.
  std::expected<void, std::string> prepare_window(std::string_view label);
  std::expected<void, std::string> release_window(std::string_view label);

private:
  void setup_app();
  void setup_system_tray();
  void on_tray_menu_event(const std::string& id);
  void on_tray_toggle();
  std::expected<void, std::string> on_main(std::string_view label, std::function<void(AppWindow&)> action);

  const AppContext& context_;
  const Folders& folders_;
  WebEngine engine_;
  EventHub events_;
  StoreFiles stores_;
  PageBridge bridge_;
  ShellHooks hooks_;
  std::vector<std::unique_ptr<AppWindow>> windows_;
  std::unique_ptr<Tray> tray_;
  std::atomic<int> exit_code_{0};
  std::atomic<bool> running_{false};
  bool tearing_down_ = false;
  std::vector<unsigned> signal_sources_;
};

}  // namespace velkorin
