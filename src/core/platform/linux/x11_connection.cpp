#include "core/platform/linux/x11_connection.hpp"

#include <X11/Xlib.h>

#include <array>
#include <mutex>

namespace velkorin {

struct X11Connection::Tracking {
  std::atomic<unsigned long> errors{0};
  std::atomic<bool> broken{false};
};

namespace {

// Xlib's error handler is one per process. Ours counts the errors of our own
// connections and hands every other connection's errors to the handler that
// was there before, so other parts of the program (GTK) keep their behaviour.
struct Registration {
  std::atomic<Display*> display{nullptr};
  std::atomic<X11Connection::Tracking*> tracking{nullptr};
};
std::array<Registration, 32> registrations;
XErrorHandler previous_handler = nullptr;
XIOErrorHandler previous_io_handler = nullptr;

X11Connection::Tracking* tracking_of(Display* display) {
  for (auto& slot : registrations)
    if (slot.display.load() == display) return slot.tracking.load();
  return nullptr;
}

int count_error(Display* display, XErrorEvent* event) {
  if (auto* tracking = tracking_of(display)) {
    tracking->errors.fetch_add(1);
    return 0;
  }
  return previous_handler ? previous_handler(display, event) : 0;
}

// Xlib's default reaction to a lost server is to exit the process. For our
// connections the loss is only marked (the per-connection exit handler below
// then returns too) and the next use connects again.
int note_lost_server(Display* display) {
  if (auto* tracking = tracking_of(display)) {
    tracking->broken.store(true);
    return 0;
  }
  return previous_io_handler ? previous_io_handler(display) : 0;
}

void install_error_handler_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    previous_handler = XSetErrorHandler(count_error);
    previous_io_handler = XSetIOErrorHandler(note_lost_server);
  });
}

void mark_broken(Display*, void* data) { static_cast<X11Connection::Tracking*>(data)->broken.store(true); }

bool register_display(Display* display, X11Connection::Tracking* tracking) {
  for (auto& slot : registrations) {
    Display* expected = nullptr;
    if (slot.display.compare_exchange_strong(expected, display)) {
      slot.tracking.store(tracking);
      return true;
    }
  }
  return false;
}

void unregister_display(Display* display) {
  for (auto& slot : registrations) {
    if (slot.display.load() == display) {
      slot.tracking.store(nullptr);
      slot.display.store(nullptr);
    }
  }
}

}  // namespace

X11Connection::X11Connection(std::string display_name)
    : display_name_(std::move(display_name)), tracking_(std::make_unique<Tracking>()) {}

X11Connection::~X11Connection() { close(); }

std::expected<Display*, std::string> X11Connection::display() {
  if (display_ && tracking_->broken.load()) close();
  if (display_) return display_;

  install_error_handler_once();
  Display* display = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
  if (!display) {
    const char* name = display_name_.empty() ? XDisplayName(nullptr) : display_name_.c_str();
    return std::unexpected("Cannot open X display \"" + std::string(name ? name : "") + "\"");
  }
  if (!register_display(display, tracking_.get())) {
    XCloseDisplay(display);
    return std::unexpected(std::string("Too many X connections"));
  }
  tracking_->broken.store(false);
  XSetIOErrorExitHandler(display, mark_broken, tracking_.get());
  display_ = display;
  return display_;
}

void X11Connection::close() {
  if (!display_) return;
  // Errors still on their way arrive during the sync, while we still count them.
  if (!tracking_->broken.load()) XSync(display_, True);
  unregister_display(display_);
  XCloseDisplay(display_);
  display_ = nullptr;
}

unsigned long X11Connection::error_count() const { return tracking_->errors.load(); }

bool X11Connection::broken() const { return tracking_->broken.load(); }

}  // namespace velkorin
