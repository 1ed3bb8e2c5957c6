#include "shell/display_loss.hpp"

#include <X11/Xlib.h>

namespace velkorin {
namespace {

// Xlib's handler is one per process. The activity logger's connections, which
// mark their own loss and connect again, install theirs later and handle
// their own before handing any other on to this one; every connection that
// reaches here (the toolkit's, the web engine's) talks to the program's one
// display, so its loss is the display's.
XIOErrorHandler toolkit_io_handler = nullptr;
std::function<void()>* on_display_lost = nullptr;  // lives as long as the process

int on_io_error(Display* display) {
  if (on_display_lost) (*on_display_lost)();
  return toolkit_io_handler ? toolkit_io_handler(display) : 0;
}

}  // namespace

void watch_display_loss(std::function<void()> on_lost) {
  if (on_display_lost) return;
  on_display_lost = new std::function<void()>(std::move(on_lost));
  toolkit_io_handler = XSetIOErrorHandler(on_io_error);
}

}  // namespace velkorin
