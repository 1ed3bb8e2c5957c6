#include "core/capture/screenshots.hpp"

#include "core/activity/active_window.hpp"
#include "core/activity/unicode_text.hpp"
#include "core/base/log.hpp"
#include "core/base/wake_signal.hpp"
#include "core/capture/blur.hpp"
#include "core/capture/image_pipeline.hpp"
#include "core/capture/media_names.hpp"
#include "core/capture/upload_queue.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/files.hpp"
#include "core/platform/memory.hpp"
#include "core/platform/private_dir.hpp"
#include "core/state/app_state.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velkorin::capture {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Screenshots::Pass {
  std::atomic<bool> done{false};
  std::jthread thread;
};

namespace {

struct Saved {
  std::string path;
  std::string name;
  UserContext owner;  // signed in when the pass began, whoever is by the time it is queued
};

struct DisplayJob {
  UserContext user;
  std::string session;
  std::string interval_id;
  std::string application;
  ScreenInfo screen;
  std::uint32_t index = 0;
  bool blur = false;
};

// One display: picture, name, folder, blur, encode, write. Failures are
// reported and leave the other displays alone.
std::optional<Saved> capture_display_screenshot(const CaptureServices& services, const DisplayJob& job) {
  auto picture = services.screens.capture(job.screen);
  if (!picture) {
    log::err("Failed to capture screenshot for display {}: {}\n", job.screen.id, picture.error());
    return std::nullopt;
  }
  auto& state = services.state;
  const auto name = screenshot_file_name(job.user.org_id, job.user.user_id, job.session, job.interval_id,
                                         job.application, job.index + 1, state.clock.now(), state.zone.get());
  // Below the work folder, each folder on the way is made or checked afresh.
  const auto relative =
      media_day_folder({}, job.user.org_id, job.user.user_id, "screenshots", state.clock.now(), state.zone.get());
  const auto folder = services.work / relative;
  auto opened = open_private_dir(services.work, relative);
  if (!opened) {
    log::err("Failed to create directory: {}\n", opened.error());
    return std::nullopt;
  }
  if (job.blur) Blur{}(*picture);
  auto webp = encode_webp(*picture);
  if (!webp) {
    log::err("Failed to encode screenshot: {}\n", webp.error());
    return std::nullopt;
  }
  const auto path = (folder / name).string();
  if (auto written = write_private_file(*opened, name, *webp); !written) {
    log::err("Failed to save screenshot: {}\n", written.error());
    return std::nullopt;
  }
  log::out("Screenshot saved: {}\n", path);
  return Saved{.path = path, .name = name, .owner = job.user};
}

void add_screenshot_to_queue(const CaptureServices& services, const Saved& saved, const ActiveWindowInfo& window) {
  std::error_code ec;
  if (!fs::exists(saved.path, ec)) {
    log::err("❌ File not found: {}\n", saved.path);
    return;
  }
  auto& state = services.state;
  const auto structured =
      structured_file_name(saved.owner.org_id, saved.owner.user_id, saved.name, state.clock.now(), state.zone.get());

  auto app_tag = to_lower_unicode(window.application_name);
  std::ranges::replace(app_tag, ' ', '_');
  services.queue.add(
      PendingUpload{.file_path = saved.path,
                    .file_type = UploadFileType::Screenshot,
                    .created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(state.clock.now()),
                    .retry_count = 0,
                    .metadata = UploadMetadata{
                        .description = "Screenshot - " + window.application_name + " - " + window.window_title,
                        .tags = {"screenshot", "desktop", std::move(app_tag)},
                        .app_name = window.application_name,
                        .window_title = window.window_title,
                        .structured_filename = structured,
                    }});
}

}  // namespace

Screenshots::Screenshots(CaptureServices services) : services_(std::move(services)) {}

Screenshots::~Screenshots() { join_passes(false); }

void Screenshots::screenshot_loop(AppHandle& app, const Settings& settings, std::uint32_t session_number,
                                  std::stop_token stop) {
  auto& state = services_.state;
  log::out("Screenshot thread {} starting\n", session_number);
  if (settings.screenshot_frequency == 0) {
    log::out("Screenshot frequency is 0 — screenshots disabled, thread exiting\n");
    return;
  }
  const auto period = std::chrono::seconds(settings.screenshot_frequency * 60);
  if (state.clock.sleep_for(1s, stop)) {
    auto last = state.clock.steady_now();
    while (state.is_tracking.load() && !state.shutdown_requested.load()) {
      // Sleeps until the next pass is due rather than looking every second.
      // Taken before the look, so a pause ending after it ends the sleep.
      const AnyStop wake{stop, state.pause_ledger.changed.token()};
      std::chrono::milliseconds wait = period;  // while paused nothing is due until the pause ends
      if (!state.is_paused.load())
        wait = std::chrono::ceil<std::chrono::milliseconds>(last + period - state.clock.steady_now());
      state.clock.sleep_for(std::max(std::chrono::milliseconds{0}, wait), wake.token());
      if (stop.stop_requested()) break;
      if (state.is_paused.load()) continue;
      if (std::chrono::floor<std::chrono::seconds>(state.clock.steady_now() - last) < period) continue;
      start_pass(app, settings.blur_screenshot);
      last = state.clock.steady_now();
    }
  }
  log::out("Screenshot thread {} ended\n", session_number);
  join_passes(false);  // a pass under way still saves, queues and announces
}

void Screenshots::start_pass(AppHandle& app, bool blur) {
  join_passes(true);
  ++passes_started_;
  auto pass = std::make_unique<Pass>();
  auto* done = &pass->done;
  pass->thread = std::jthread([this, &app, blur, done] {
    screenshot_task(app, blur);
    done->store(true);
  });
  std::lock_guard lock(passes_mutex_);
  passes_.push_back(std::move(pass));
}

void Screenshots::join_passes(bool finished_only) {
  std::vector<std::unique_ptr<Pass>> ending;
  {
    std::lock_guard lock(passes_mutex_);
    auto keep = std::stable_partition(passes_.begin(), passes_.end(),
                                      [&](const auto& p) { return finished_only && !p->done.load(); });
    ending.assign(std::make_move_iterator(keep), std::make_move_iterator(passes_.end()));
    passes_.erase(keep, passes_.end());
  }
  ending.clear();  // joins
}

void Screenshots::screenshot_task(AppHandle& app, bool blur) {
  auto paths = capture_and_queue_screenshots(blur);
  if (!paths.empty()) services_.state.last_screenshot_path.set(paths.front());
  (void)emit_json(app, "screenshot-captured", nlohmann::json(paths));
}

// Less free space than this cannot hold a screenshot of a desktop.
constexpr std::uintmax_t kRoomForAScreenshot = 1024 * 1024;

std::vector<std::string> Screenshots::capture_and_queue_screenshots(bool blur) {
  auto& state = services_.state;
  ActiveWindowInfo window;
  {
    std::lock_guard lock(desktop_mutex_);
    window = get_active_window(services_.desktop);
  }
  log::out("🖥️ Starting screenshot capture...\n");

  std::vector<Saved> results;
  if (auto user = get_user_context(state.user_state); user.user_id.empty()) {
    log::err("❌ No user logged in - cannot capture screenshot\n");
  } else {
    DisplayJob base{.user = std::move(user),
                    .session = std::to_string(state.tracking_session_counter.load()),
                    .interval_id = state.current_interval_id.get_or_create_interval_id(false),
                    .application = {},
                    .screen = {},
                    .index = 0,
                    .blur = blur};
    {
      std::lock_guard lock(desktop_mutex_);
      base.application = get_active_process_name(services_.desktop);
    }
    auto screens = services_.screens.screens().value_or(std::vector<ScreenInfo>{});
    std::mutex results_mutex;
    {
      std::vector<std::jthread> displays;
      for (std::uint32_t i = 0; i < screens.size(); ++i) {
        DisplayJob job = base;
        job.screen = screens[i];
        job.index = i;
        displays.emplace_back([this, job = std::move(job), &results, &results_mutex] {
          if (auto saved = capture_display_screenshot(services_, job)) {
            std::lock_guard lock(results_mutex);
            results.push_back(std::move(*saved));
          }
        });
      }
    }  // joins every display thread
    // Each display thread's picture and encoder buffers (megabytes) are
    // freed by now; the next round is minutes away.
    release_free_heap_memory();
  }

  if (results.empty()) {
    // A full disk is the common cause once the desktop worked before: say so.
    std::error_code ec;
    const auto space = fs::space(services_.work, ec);
    if (!ec && space.available < kRoomForAScreenshot) log::err("❌ No screenshots captured - the disk is full\n");
    else log::err("❌ No screenshots captured - check permissions and display configuration\n");
    return {};
  }
  log::out("📸 Successfully captured {} screenshots\n", results.size());
  std::vector<std::string> paths;
  for (const auto& saved : results) {
    log::out("📤 Adding screenshot to upload queue: {}\n", saved.name);
    add_screenshot_to_queue(services_, saved, window);
    paths.push_back(saved.path);
  }
  log::out("📤 Added {} screenshots to upload queue\n", results.size());
  return paths;
}

}  // namespace velkorin::capture
