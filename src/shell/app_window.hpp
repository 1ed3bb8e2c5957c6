#pragma once
// One window of the configuration: a GTK window holding a web view that shows
// our embedded page, with the page script injected and the page's calls
// routed through the bridge under this window's label.
#include "shell/app_context.hpp"
#include "shell/page_bridge.hpp"
#include "shell/web_engine.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace velkorin {

struct WindowCallbacks {
  std::function<void(const std::string& label)> close_requested;  // the close itself is always refused
  std::function<void(const std::string& label)> destroyed;
  std::function<void(const std::string& label)> page_replaced;  // its listeners are gone
  std::function<void(const std::string& title, const std::string& body)> notify;
};

class AppWindow {
public:
  // `related` shares its web process with this window's view (one process for both windows).
  AppWindow(const WindowConfig& config, const AppContext& context, WebEngine& engine, const PageBridge& bridge,
            WindowCallbacks callbacks, WebKitWebView* related);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  const std::string& label() const { return config_.label; }
  bool page_on_demand() const { return config_.page_on_demand; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  // Null while a window whose page comes on demand has none.
  WebKitWebView* view() const { return view_; }

  // Showing a window without a page makes the page first; hiding a window
  // whose page comes on demand releases the page.
  void show();
  void hide();
  void focus();
  bool visible() const;
  // Makes the page ahead of showing, with the window still hidden.
  void prepare_page();
  // Releases a page that comes on demand while its window is hidden; false
  // when the window keeps its page (shown, or its page is there all along).
  bool release_page();
  // Runs the page's listeners for `event` (payload is JSON text).
  void deliver_event(const std::string& event, const std::string& payload_json);

private:
  void create_view();
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static gboolean on_show_notification(WebKitWebView*, WebKitNotification*, gpointer self);

  WindowConfig config_;
  const PageBridge& bridge_;
  WindowCallbacks callbacks_;
  WebEngine& engine_;
  WebKitWebView* related_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bool loaded_once_ = false;
};

}  // namespace velkorin
