#include "shell/display_loss.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace velkorin {
namespace {

// Xlib's handler is one per process: the toolkit's display is ours to watch,
// every other connection goes on to the handler that was there before.
Display* watched_display = nullptr;
XIOErrorHandler toolkit_io_handler = nullptr;
std::function<void()>* on_display_lost = nullptr;  // lives as long as the process

int on_io_error(Display* display) {
  if (display == watched_display && on_display_lost) (*on_display_lost)();
  return toolkit_io_handler ? toolkit_io_handler(display) : 0;
}

}  // namespace

void watch_display_loss(std::function<void()> on_lost) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display) || on_display_lost) return;
  watched_display = gdk_x11_display_get_xdisplay(display);
  on_display_lost = new std::function<void()>(std::move(on_lost));
  toolkit_io_handler = XSetIOErrorHandler(on_io_error);
}

}  // namespace velkorin
