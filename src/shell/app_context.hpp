#pragma once
// The application context: everything the shell needs to build its windows,
// serve the front end and check page calls. Built once before the main loop
// from constants (and the two start-up facts passed in), read-only afterwards,
// so any thread may read it without a lock.
#include "shell/access_control.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velkorin {

struct WindowConfig {
  std::string label;
  std::string url;  // a page inside the embedded files
  std::string title;
  int width = 0;
  int height = 0;
  bool center = false;
  bool resizable = true;
  bool minimizable = true;
  bool focus = true;
  bool transparent = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool drag_drop = true;  // off leaves dropped files to the page
  // The page exists only from shortly before the window shows until it hides:
  // a window that waits hidden most of the day holds no page meanwhile.
  bool page_on_demand = false;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of the two-line minisign public-key text
  std::string install_mode;
};

inline constexpr int kIconSize = 16;
// Rows from the top, four bytes a pixel: red, green, blue, alpha.
using WindowIcon = std::array<std::uint8_t, kIconSize * kIconSize * 4>;

struct AppContext {
  std::string product_name;
  std::string identifier;
  std::string version;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  // The service's REST base the page calls ("{API_BASE_URL}/api/v1").
  std::string service_api_base;
  UpdaterConfig updater;
  WindowIcon icon{};
  AccessControl access;

  const WindowConfig* window(std::string_view label) const;
};

struct ContextOptions {
  // The service the program talks to (API_BASE_URL): the page calls its REST
  // API, and its origin is the one the page's policy lets it reach.
  std::string service_url;
  // Development runs may also reach the plain-HTTP development endpoint.
  bool development = false;
};

AppContext generate_app_context(const ContextOptions& options);

// The origin (scheme://host[:port]) of a URL; the whole text when it has no path.
std::string origin_of(std::string_view url);

// Runs `build` (generate_app_context; a test may pass its own to see where
// it runs) on a thread of its own with an 8 MiB stack and waits for it;
// aborts with "unable to create thread with 8MiB stack" when the thread
// cannot be started.
AppContext run_context_creation(const ContextOptions& options,
                                const std::function<AppContext(const ContextOptions&)>& build = generate_app_context);

}  // namespace velkorin
