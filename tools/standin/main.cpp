// The stand-in service as a program, for the demo run and the front end's tests:
//   velkorin-standin [--port N] [--access-lifetime SECONDS] [--refresh-lifetime SECONDS] [--static DIR] [--media-dir
//   DIR] [--screenshot-minutes N] [--idle-timeout-minutes N] [--data-dir DIR] [--fresh]
// What it receives and what the user saves is kept in the data folder
// ($XDG_DATA_HOME/velkorin-standin unless --data-dir names another) and read
// back at start; --fresh forgets it first.
// The idle time-out defaults to the 15 minutes an organisation usually sets; a
// demo may shorten it to 2, the least with a minute of idleness before the
// minute-long countdown (0 turns it off).
// Serves on 127.0.0.1 until interrupted (port 0: any free port, printed at start).
#include "standin/activity_uploads.hpp"
#include "standin/control_routes.hpp"
#include "standin/fixtures_folder.hpp"
#include "standin/insights.hpp"
#include "standin/profile_routes.hpp"
#include "standin/standin.hpp"
#include "standin/tracking_routes.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: velkorin-standin [--port N] [--access-lifetime SECONDS] [--refresh-lifetime SECONDS]"
               " [--static DIR] [--media-dir DIR] [--screenshot-minutes N] [--idle-timeout-minutes N]"
               " [--data-dir DIR] [--fresh]\n");
}

bool parse_number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velkorin::standin;
  Options options;
  options.port = 5000;
  ProfileSettings settings;
  options.data_dir = KeptStore::default_folder().string();
  bool fresh = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--fresh") {
      fresh = true;
      continue;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const char* text = argv[++i];
    long value = 0;
    if (arg == "--static") {
      options.static_dir = text;
      continue;
    }
    if (arg == "--media-dir") {
      options.media_dir = text;
      continue;
    }
    if (arg == "--data-dir") {
      options.data_dir = text;
      continue;
    }
    if (!parse_number(text, value)) {
      usage();
      return 2;
    }
    if (arg == "--port" && value <= 65535) options.port = static_cast<int>(value);
    else if (arg == "--access-lifetime") options.access_lifetime = std::chrono::seconds(value);
    else if (arg == "--refresh-lifetime") options.refresh_lifetime = std::chrono::seconds(value);
    else if (arg == "--screenshot-minutes" && value <= 1440) settings.screenshot_minutes = static_cast<int>(value);
    else if (arg == "--idle-timeout-minutes" && value != 1 && value <= 1440)
      settings.call_timeout_minutes = static_cast<int>(value);
    else {
      usage();
      return 2;
    }
  }

  // Signals are taken by a waiting thread so the server can be stopped cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  if (fresh && !KeptStore::forget(options.data_dir)) {
    std::fprintf(stderr, "❌ Cannot remove what is kept in %s\n", options.data_dir.c_str());
    return 1;
  }
  Service service(options);
  if (!service.kept().load_error().empty()) {
    std::fprintf(stderr, "❌ Cannot read what the stand-in kept: %s (start it with --fresh to begin afresh)\n",
                 service.kept().load_error().c_str());
    return 1;
  }
  add_profile_routes(service, settings);
  const auto demo = demo_account();
  ActivityUploads uploads(service);
  if (!add_insight_routes(service, demo.user["userId"].get<long>(), fixtures_folder(), &uploads)) {
    std::fprintf(stderr, "❌ Cannot read the fixtures in %s\n", fixtures_folder());
    return 1;
  }
  add_tracking_routes(service);
  add_control_routes(service);
  if (!service.start()) {
    if (options.static_dir.empty()) std::fprintf(stderr, "❌ Cannot listen on 127.0.0.1:%d\n", options.port);
    else std::fprintf(stderr, "❌ Cannot serve %s on 127.0.0.1:%d\n", options.static_dir.c_str(), options.port);
    return 1;
  }
  std::printf("✅ Stand-in service listening on %s\n", service.base_url().c_str());
  std::printf("   Demo account: %s\n", service.sign_in_line(demo).c_str());
  std::printf("   Keeping what it receives in %s (--fresh starts afresh)\n", options.data_dir.c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  service.stop();
  return 0;
}
