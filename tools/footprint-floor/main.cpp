// The engine's own floor for the footprint figures: a bare window of the main
// window's size with one web view on the program's own engine (WebEngine and
// the web process's environment), showing a clock that changes its text every
// second. SIGUSR1 hides the window, as hiding to the tray does.
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"
#include "shell/app_context.hpp"
#include "shell/web_engine.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace velkorin;

constexpr const char* kPage = R"(<!doctype html><html><body style="font: 48px sans-serif">
<div id="clock"></div>
<script>
const clock = document.getElementById("clock");
const tick = () => { clock.textContent = new Date().toLocaleTimeString(); };
tick();
setInterval(tick, 1000);
</script></body></html>)";

gboolean hide(gpointer window) {
  gtk_widget_hide(GTK_WIDGET(window));
  return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s <data folder>\n", argv[0]);
    return EXIT_FAILURE;
  }
  prepare_web_process_env(process_env());
  gtk_init(&argc, &argv);
  // The program's own engine; its embedded pages are not served here.
  const AppContext app_context = generate_app_context({.service_url = "https://localhost"});
  const EmbeddedAssets no_pages{};
  const WebEngine engine(app_context, no_pages, Folders::rooted_at(argv[1]), false);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const WindowConfig* main_window = app_context.window("main");
  gtk_window_set_default_size(GTK_WINDOW(window), main_window->width, main_window->height);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context(), "settings", engine.settings(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  // Marked as the program marks its main window's first load, so tools/measure-startup times both alike.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     std::fputs("🪟 Page loaded in window main\n", stdout);
                     std::fflush(stdout);
                   }),
                   nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGUSR1, hide, window);
  g_unix_signal_add(SIGTERM, quit, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return EXIT_SUCCESS;
}
