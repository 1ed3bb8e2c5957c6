// The engine's own floor for the footprint figures: a bare window with one web
// view, set up as the program sets up its own (no GPU compositing, the cache
// model for one local document, the same memory limit for the web process),
// showing a clock that changes its text every second. SIGUSR1 hides the
// window, as hiding to the tray does.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace {

constexpr guint kWebProcessMemoryLimitMb = 100;

constexpr const char* kPage = R"(<!doctype html><html><body style="font: 48px sans-serif">
<div id="clock"></div>
<script>
const clock = document.getElementById("clock");
const tick = () => { clock.textContent = new Date().toLocaleTimeString(); };
tick();
setInterval(tick, 1000);
</script></body></html>)";

WebKitWebContext* engine_like_the_program(const char* data_dir) {
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", data_dir, nullptr);
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMb);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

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
  gtk_init(&argc, &argv);
  WebKitWebContext* context = engine_like_the_program(argv[1]);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 700);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_unix_signal_add(SIGUSR1, hide, window);
  g_unix_signal_add(SIGTERM, quit, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(settings);
  g_object_unref(context);
  return EXIT_SUCCESS;
}
