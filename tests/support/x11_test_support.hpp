#pragma once
// Helpers for tests on the real X display: a window of our own with chosen
// properties, xdotool, and waiting for asynchronous results.
// gtest first: Xlib's macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>

#include "support/eventually.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace velkorin::x11_test {

#define SKIP_WITHOUT_DISPLAY()                                           \
  do {                                                                   \
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY"; \
  } while (0)

inline int run(const std::string& command) { return std::system(command.c_str()); }

using testing::eventually;

// A plain top-level window on its own connection, with the title bytes and
// owner given, mapped until destroyed.
class TestWindow {
public:
  struct Properties {
    std::optional<std::string> net_wm_name;  // raw bytes, typed UTF8_STRING
    std::optional<std::string> wm_name;      // raw bytes, typed STRING (Latin-1)
    std::optional<unsigned long> pid;
  };

  explicit TestWindow(const Properties& properties) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    if (properties.net_wm_name)
      set_bytes("_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False), *properties.net_wm_name);
    if (properties.wm_name) set_bytes("WM_NAME", XA_STRING, *properties.wm_name);
    if (properties.pid) {
      const unsigned long pid = *properties.pid;
      XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~TestWindow() { destroy(); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  bool ok() const { return display_ != nullptr; }
  Window id() const { return window_; }

  // Makes the window the active one through the window manager.
  bool activate() const {
    const std::string command = "timeout 5 xdotool windowactivate --sync " + std::to_string(window_) + " 2>/dev/null";
    return eventually([&] { return run(command) == 0; });
  }

  void destroy() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    display_ = nullptr;
  }

private:
  void set_bytes(const char* property, Atom type, const std::string& bytes) {
    XChangeProperty(display_, window_, XInternAtom(display_, property, False), type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace velkorin::x11_test
