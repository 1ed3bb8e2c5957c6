#include "shell/app_window.hpp"

#include "core/base/log.hpp"
#include "shell/main_loop.hpp"
#include "shell/page_script.hpp"
#include "shell/paint_hold.hpp"

#include <fmt/format.h>

#include <utility>

namespace velkorin {
namespace {

// A drag of files from another program (a drag inside our own pages has a
// source widget in this process).
bool is_file_drag_from_outside(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  return false;
}

// The shell's own handling of files dropped on a window: they are its to
// take, never the page's (which would otherwise try to open them). Nothing in
// the program takes files yet, so the drop is declined.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_file_drag_from_outside(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_file_drag_from_outside(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.data(), icon.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

AppWindow::AppWindow(const WindowConfig& config, const AppContext& context, WebEngine& engine, const PageBridge& bridge,
                     WindowCallbacks callbacks, WebKitWebView* related)
    : config_(config), bridge_(bridge), callbacks_(std::move(callbacks)), engine_(engine), related_(related) {
  // Each view has its own content manager, so a message tells by itself which
  // window sent it. It outlives the views a window's page comes and goes with.
  content_ = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(page_script(config_.label, context.service_api_base).c_str(),
                                                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeHandlerName, nullptr);
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
                   G_CALLBACK(&AppWindow::on_message), this);
  if (config_.transparent) {
    // See-through from the page's first paint: a window shown while its page
    // still loads would otherwise keep the page's opaque background.
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new("html, body { background: transparent !important; }",
                                                              WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, sheet);
    webkit_user_style_sheet_unref(sheet);
  }

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config_.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config_.width, config_.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), config_.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window_), config_.decorations);
  gtk_window_set_keep_above(GTK_WINDOW(window_), config_.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), config_.skip_taskbar);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), config_.focus);
  if (config_.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // GTK has no minimisable flag: the window manager is told through the
  // window's allowed functions once the window exists on the display.
  if (!config_.minimizable)
    g_signal_connect(window_, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                       gdk_window_set_functions(gtk_widget_get_window(w),
                                                static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MINIMIZE));
                     }),
                     nullptr);
  GdkPixbuf* icon = icon_pixbuf(context.icon);
  gtk_window_set_icon(GTK_WINDOW(window_), icon);
  g_object_unref(icon);
  if (config_.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<AppWindow*>(self);
                     if (w->callbacks_.close_requested) w->callbacks_.close_requested(w->config_.label);
                     return TRUE;  // the window stays until the shutdown ends the program
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<AppWindow*>(self);
                     w->window_ = nullptr;
                     w->view_ = nullptr;  // destroyed with its window
                     if (w->callbacks_.destroyed) w->callbacks_.destroyed(w->config_.label);
                   }),
                   this);

  if (!config_.page_on_demand) create_view();
  if (config_.visible) show();
}

void AppWindow::create_view() {
  const bool automated = engine_.automation() && config_.label == "main";
  if (related_) {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related_, "user-content-manager",
                                         content_, "settings", engine_.settings(), "is-controlled-by-automation",
                                         automated, nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine_.context(), "user-content-manager",
                                         content_, "settings", engine_.settings(), "is-controlled-by-automation",
                                         automated, nullptr));
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&AppWindow::on_decide_policy), this);
  // Off, drag and drop is left to the page as the web view handles it.
  if (config_.drag_drop) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);
  }
  g_signal_connect(view_, "show-notification", G_CALLBACK(&AppWindow::on_show_notification), this);
  // No page opens windows of its own.
  g_signal_connect(view_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);
  // A page's window.close() is a close request like the window manager's.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* w = static_cast<AppWindow*>(self);
                     if (w->callbacks_.close_requested) w->callbacks_.close_requested(w->config_.label);
                   }),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* w = static_cast<AppWindow*>(self);
                     if (event == WEBKIT_LOAD_STARTED && w->callbacks_.page_replaced)
                       w->callbacks_.page_replaced(w->config_.label);
                     // Marks when the user first sees the front end (start-up timing).
                     if (event == WEBKIT_LOAD_FINISHED && w->config_.visible && !w->loaded_once_) {
                       w->loaded_once_ = true;
                       log::out("🪟 Page loaded in window {}\n", w->config_.label);
                     }
                   }),
                   this);
  if (config_.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  hold_paint_until_loaded(view_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  // Its files are unpacked while the web process starts.
  engine_.read_ahead(config_.url);
  webkit_web_view_load_uri(view_, page_url(config_.url).c_str());
}

AppWindow::~AppWindow() {
  if (window_) gtk_widget_destroy(window_);
  g_clear_object(&content_);
}

void AppWindow::show() {
  if (!window_) return;
  prepare_page();
  gtk_widget_show(window_);
}

void AppWindow::hide() {
  if (!window_) return;
  gtk_widget_hide(window_);
  release_page();
}

void AppWindow::prepare_page() {
  if (window_ && !view_) create_view();
}

bool AppWindow::release_page() {
  if (!config_.page_on_demand || visible()) return false;
  if (!view_) return true;
  // The view goes with its page, so the web process holds nothing of it while the window waits.
  if (callbacks_.page_replaced) callbacks_.page_replaced(config_.label);
  auto* view = std::exchange(view_, nullptr);
  g_signal_handlers_disconnect_by_data(view, this);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(window_), GTK_WIDGET(view));
  // The release may come from the page's own call (its hide, its close):
  // the view is destroyed once that call has returned.
  g_idle_add(
      [](gpointer v) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(v));
        g_object_unref(v);
        return G_SOURCE_REMOVE;
      },
      view);
  return true;
}

void AppWindow::focus() {
  if (!window_) return;
  gtk_window_present(GTK_WINDOW(window_));
  // The keyboard goes to the page too: a view made after its window had
  // settled its focus would leave the keys with the window (only a Tab would
  // bring them to the page), and the page's focused control would hear none.
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

bool AppWindow::visible() const { return window_ && gtk_widget_get_visible(window_); }

void AppWindow::deliver_event(const std::string& event, const std::string& payload_json) {
  if (!view_) return;  // no page to hear it
  const std::string script = fmt::format("window.__VELKORIN__ && window.__VELKORIN__.__deliver({}, {});",
                                         nlohmann::json(event).dump(), payload_json);
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean AppWindow::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self_ptr) {
  auto* self = static_cast<AppWindow*>(self_ptr);
  JSCContext* js = jsc_value_get_context(message);
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  // The answer may come from a worker thread; it is handed to WebKit on the main loop.
  auto answer = [js, reply](std::string envelope) {
    run_on_main([js, reply, envelope = std::move(envelope)] {
      JSCValue* value = jsc_value_new_string(js, envelope.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  };
  std::string text;
  if (jsc_value_is_string(message)) {
    char* raw = jsc_value_to_string(message);
    text = raw;
    g_free(raw);
  }
  self->bridge_.handle(self->config_.label, self->view_ && is_local_page(webkit_web_view_get_uri(self->view_)), text,
                       std::move(answer));
  return TRUE;
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The windows only ever show our own pages.
  if (is_local_page(uri) || (uri && std::string_view(uri) == "about:blank")) return FALSE;
  log::err("⚠️ Refused navigation to {}\n", log::redact_url(uri ? uri : ""));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean AppWindow::on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer self_ptr) {
  auto* self = static_cast<AppWindow*>(self_ptr);
  if (!self->callbacks_.notify) return FALSE;
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  self->callbacks_.notify(title ? title : "", body ? body : "");
  return TRUE;
}

}  // namespace velkorin
