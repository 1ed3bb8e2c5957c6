#include "shell/app_context.hpp"

#include "core/app/panic.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace velkorin {
namespace {

// Hosts the page may reach besides its own origin and the service: build
// settings of this product.
constexpr std::string_view kFontStyleHost = "https://fonts.googleapis.com";
constexpr std::string_view kFontHost = "https://fonts.gstatic.com";
constexpr std::string_view kFlagImageHost = "https://flagcdn.com";
constexpr std::string_view kStorageHost = "https://storage.velkorin.example";
constexpr std::string_view kMakerSite = "https://velkorin.example";
constexpr std::string_view kSecondBackend = "https://backend.velkorin.example";
constexpr std::string_view kCodeHost = "https://code.velkorin.example";
constexpr std::string_view kDownloadHost = "https://downloads.velkorin.example";

std::string security_policy(const ContextOptions& options) {
  std::string connect = "'self'";
  // The plain-HTTP development endpoint is reachable only in development runs.
  if (options.development) connect += fmt::format(" {}", origin_of(VELKORIN_DEVELOPMENT_ORIGIN));
  if (!options.service_url.empty()) connect += " " + origin_of(options.service_url);
  connect += fmt::format(" {} {} {}", kMakerSite, kSecondBackend, kCodeHost);
  // Recordings play from the service's storage host or from the service itself, which serves their playable copy.
  std::string media = fmt::format("'self' {}", kStorageHost);
  if (!options.service_url.empty()) media += " " + origin_of(options.service_url);
  // Inline scripts run only by hash: no 'unsafe-inline' for scripts. Plugins,
  // <base> rewrites and framing by other pages are shut off.
  return fmt::format(
      "default-src 'self'; font-src 'self' {}; style-src 'self' 'unsafe-inline' {}; script-src 'self'; "
      "img-src 'self' data: {} {}; connect-src {}; media-src {}; object-src 'none'; base-uri 'self'; "
      "frame-ancestors 'none';",
      kFontHost, kFontStyleHost, kFlagImageHost, kStorageHost, connect, media);
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The logo mark at 16×16: a white "V" on a dark-blue rounded square.
WindowIcon draw_icon() {
  WindowIcon icon{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double corner = std::hypot(std::max(0.0, std::abs(cx - 8) - 5), std::max(0.0, std::abs(cy - 8) - 5));
      auto* px = &icon[static_cast<size_t>((y * kIconSize + x) * 4)];
      if (corner > 3) continue;  // transparent outside the rounded square
      const bool stroke =
          distance_to_segment(cx, cy, 4, 4, 8, 12.5) < 1.1 || distance_to_segment(cx, cy, 12, 4, 8, 12.5) < 1.1;
      px[0] = stroke ? 255 : 30;
      px[1] = stroke ? 255 : 58;
      px[2] = stroke ? 255 : 138;
      px[3] = 255;
    }
  }
  return icon;
}

}  // namespace

const WindowConfig* AppContext::window(std::string_view label) const {
  for (const auto& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  const auto host_end = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, host_end));
}

AppContext generate_app_context(const ContextOptions& options) {
  AppContext ctx;
  ctx.product_name = "Velkorin Desktop App";
  ctx.identifier = "com.velkorin.app";
  ctx.version = VELKORIN_VERSION;

  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = ctx.product_name;  // the browser bridge finds the main window by this title
  main.width = 1200;
  main.height = 700;

  WindowConfig countdown;
  countdown.label = "countdown";
  countdown.url = "index.html#/countdown";
  countdown.title = "Countdown Overlay";
  countdown.width = 400;
  countdown.height = 220;
  countdown.center = true;
  countdown.resizable = false;
  countdown.minimizable = false;
  countdown.transparent = true;
  countdown.visible = false;
  countdown.decorations = false;
  countdown.always_on_top = true;
  countdown.drag_drop = false;
  countdown.page_on_demand = true;

  ctx.windows = {main, countdown};
  ctx.content_security_policy = security_policy(options);
  ctx.service_api_base = options.service_url + "/api/v1";
  ctx.updater.endpoints = {fmt::format("{}/downloads/windows/latest.json", kDownloadHost)};
  ctx.updater.pubkey = VELKORIN_UPDATER_PUBKEY;
  ctx.updater.install_mode = "passive";
  ctx.icon = draw_icon();
  ctx.access = AccessControl::standard();
  return ctx;
}

AppContext run_context_creation(const ContextOptions& options,
                                const std::function<AppContext(const ContextOptions&)>& build) {
  struct Job {
    const ContextOptions* options;
    const std::function<AppContext(const ContextOptions&)>* build;
    std::optional<AppContext> result;
  } job{&options, &build, std::nullopt};

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        auto* j = static_cast<Job*>(arg);
        pthread_setname_np(pthread_self(), "app-context");
        j->result = (*j->build)(*j->options);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // Nothing can run without the context.
    panic(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(rc)));
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace velkorin
