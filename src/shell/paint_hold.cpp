#include "shell/paint_hold.hpp"

namespace velkorin {
namespace {

// Marks this hold's handlers on the view, so they go together.
char hold_tag;

void release_paint(WebKitWebView* view) {
  g_signal_handlers_disconnect_by_data(view, &hold_tag);
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

}  // namespace

void hold_paint_until_loaded(WebKitWebView* view) {
  // Runs before the view's own drawing, which it stops while connected.
  g_signal_connect(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean { return TRUE; }),
                   &hold_tag);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) release_paint(v);  // also after a failed load
                   }),
                   &hold_tag);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) { release_paint(v); }),
                   &hold_tag);
}

}  // namespace velkorin
