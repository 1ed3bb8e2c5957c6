// Start, pause and resume of tracking, and the background start with its workers.
#include "core/base/log.hpp"
#include "core/tracking/tracking_control.hpp"

#include "core/base/wake_signal.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/runtime/emit_event.hpp"
#include "core/state/app_state.hpp"
#include "core/time/unix_time.hpp"
#include "core/tracking/tracking_threads.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <utility>

namespace velkorin {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Keys come out as "session_id", "status".
Json status(std::uint32_t session_number, const char* what) {
  return Json{{"session_id", session_number}, {"status", what}};
}

// A stop, a newer start or the shutdown ended run `number`.
bool superseded(const AppState& state, std::uint32_t number) {
  return state.tracking_session_counter.load() != number + 1 || !state.is_tracking.load() ||
         state.shutdown_requested.load();
}

// Capture never begins during a pause or a break: a worker waits for their
// end. False when run `number` ended meanwhile.
bool wait_out_pause(AppState& state, std::uint32_t number, const std::stop_token& stop) {
  for (;;) {
    // Taken before the look: the pause ending after it ends the sleep, so the
    // wait needs no look every second.
    const AnyStop wake{stop, state.pause_ledger.changed.token()};
    if (!state.is_paused.load()) break;
    state.clock.sleep_for(24h, wake.token());
    if (stop.stop_requested()) return false;
  }
  return !superseded(state, number);
}

}  // namespace

TrackingControl::TrackingControl(ActivityLogger& logger, WorkerPool& background, TrackingServices services)
    : logger_(logger), state_(logger.state), background_(background), services_(services) {}

TrackingControl::~TrackingControl() {
  stopping_.request_stop();
  if (runtime_) runtime_->shutdown();
  std::unique_lock lock(tasks_mutex_);
  tasks_done_.wait(lock, [this] { return background_tasks_ == 0; });
}

WorkerPool& TrackingControl::tracking_runtime() {
  std::call_once(runtime_once_, [this] { runtime_ = std::make_unique<WorkerPool>(4); });
  return *runtime_;
}

void TrackingControl::post_tracking(WorkerPool::Task task) {
  tracking_runtime().post([task = std::move(task)]() mutable {
    ::pthread_setname_np(::pthread_self(), "tracking-bg");
    task();
  });
}

std::expected<std::string, std::string> TrackingControl::start_tracking_users_activity(AppHandle& app) {
  log::out("🎯 start_tracking_users_activity called\n");
  // Without a store nothing tracked would be kept: the start is refused, never reported.
  if (auto unavailable = store_unavailable(state_.db)) {
    log::err("❌ Tracking refused: {}\n", *unavailable);
    return std::unexpected(std::move(*unavailable));
  }
  bool idle = false;
  if (!state_.is_tracking.compare_exchange_strong(idle, true)) {
    log::out("⚠️ Tracking is already running\n");
    return "Already tracking";
  }
  Settings settings;
  std::uint32_t number = 0;
  {
    // Settings saved meanwhile are either read here or find this run's claims.
    std::lock_guard lock(capture_mutex_);
    settings = state_.settings_state.current();
    number = state_.tracking_session_counter.fetch_add(1);
    claims_ = {.session_number = number, .app = &app};
  }
  // A break still open keeps tracking paused until it ends.
  set_paused(state_, state_.breaks.break_active.load());
  mark_run_started(state_);
  log::out("🚀 Starting tracking session {}\n", number);
  emit_or_drop(app, "tracking-status", status(number, "initializing"));
  post_tracking([this, &app, settings = std::move(settings), number]() mutable {
    initialize_tracking_components(app, std::move(settings), number);
  });
  return "Tracking initialization started";
}

void TrackingControl::initialize_tracking_components(AppHandle& app, Settings settings, std::uint32_t number) {
  log::out("🔧 Initializing tracking components for session {}\n", number);
  emit_or_drop(app, "tracking-phase", "lightweight");
  {
    // Not in the middle of a stop, and not at all for a run already stopped:
    // a stop must find the session and the logger run it ends in place.
    std::lock_guard running(run_mutex_);
    if (superseded(state_, number)) {
      log::out("⏭️ Tracking session {} ended before its logger started\n", number);
      return;
    }
    std::optional<std::string> user_id;
    if (auto user = get_user_context(state_.user_state); !user.user_id.empty()) user_id = std::move(user.user_id);
    if (auto started = start_new_session(logger_, std::move(user_id)); !started)
      log::err("❌ Failed to start logger session: {}\n", started.error());
    emit_or_drop(app, "tracking-phase", "activity");
    logger_.start_activity_thread(app, number);
  }
  if (settings.screenshot_frequency != 0) {
    if (services_.capture == nullptr) {
      log::out("⚠️ Screenshots are not available in this build; tracking goes on without them\n");
    } else if (claim(Worker::Screenshot, number)) {
      emit_or_drop(app, "tracking-phase", "screenshot");
      post_tracking(
          [this, &app, settings, number] { spawn_capture_thread(Worker::Screenshot, app, settings, number); });
    }
  }
  if (settings.video_recording_enabled) {
    if (services_.capture == nullptr) {
      log::out("⚠️ Screen recording is not available in this build; tracking goes on without it\n");
    } else if (claim(Worker::Recording, number)) {
      emit_or_drop(app, "tracking-phase", "recording");
      post_tracking([this, &app, settings, number] { spawn_capture_thread(Worker::Recording, app, settings, number); });
    }
  }
  state_.clock.sleep_for(100ms, stopping_.get_token());
  emit_or_drop(app, "tracking-status", status(number, "active"));
  log::out("✅ All tracking components initialized for session {}\n", number);
}

bool TrackingControl::claim(Worker worker, std::uint32_t number) {
  std::lock_guard lock(capture_mutex_);
  if (claims_.session_number != number) return false;
  return !std::exchange(worker == Worker::Screenshot ? claims_.screenshot : claims_.recording, true);
}

void TrackingControl::settings_saved(const Settings& settings) {
  if (services_.capture == nullptr) return;
  std::uint32_t number = 0;
  AppHandle* app = nullptr;
  {
    std::lock_guard lock(capture_mutex_);
    if (claims_.app == nullptr) return;
    number = claims_.session_number;
    app = claims_.app;
  }
  if (superseded(state_, number)) return;
  for (const auto worker : {Worker::Screenshot, Worker::Recording}) {
    const bool screenshots = worker == Worker::Screenshot;
    const bool wanted = screenshots ? settings.screenshot_frequency != 0 : settings.video_recording_enabled;
    if (!wanted || !claim(worker, number)) continue;
    log::out("🔧 Settings saved during tracking session {} ask for {}: starting its worker\n", number,
             screenshots ? "screenshots" : "screen recording");
    post_tracking([this, app, settings, number, worker] { spawn_capture_thread(worker, *app, settings, number); });
  }
}

void TrackingControl::spawn_capture_thread(Worker worker, AppHandle& app, Settings settings, std::uint32_t number) {
  const bool screenshots = worker == Worker::Screenshot;
  if (!state_.clock.sleep_for(screenshots ? 500ms : 2s, stopping_.get_token())) return;
  // A stop (or a newer start) within the delay: a worker now would outlive its run.
  if (superseded(state_, number)) {
    log::out("⏭️ Tracking session {} ended before its {} worker started\n", number,
             screenshots ? "screenshot" : "recording");
    return;
  }
  CaptureWorkers& capture = *services_.capture;
  start_tracking_thread(state_, [&state = state_, &capture, &app, settings = std::move(settings), number,
                                 screenshots](std::stop_token stop) {
    if (!wait_out_pause(state, number, stop)) return;
    if (screenshots) capture.screenshot_loop(app, settings, number, stop);
    else capture.recording_controller(app, settings, number, stop);
  });
}

std::string TrackingControl::pause_tracking_users_activity() {
  log::out("⏸️ pause_tracking_users_activity called\n");
  if (!state_.is_tracking.load()) return "Not currently tracking";
  // The work not yet closed was done before the pause: the logger, woken by
  // the pause, closes it here.
  if (!state_.is_paused.load()) state_.logger.work_ends_at.store(unix_seconds_or_zero(state_.clock.now()));
  set_paused(state_, true);
  state_.recording_paused = true;
  if (services_.capture != nullptr) services_.capture->stop_current_chunk();
  // Only a recording that runs is paused (and said to be).
  if (state_.recording_active.load()) log::out("⏸️ Screen recording paused\n");
  log::out("⏸️ Tracking paused\n");
  return "Tracking paused successfully";
}

std::expected<std::string, std::string> TrackingControl::resume_tracking_users_activity() {
  log::out("▶️ resume_tracking_users_activity called\n");
  if (!state_.is_tracking.load()) return std::unexpected(std::string("Not currently tracking"));
  // The work after the pause is dated from its end.
  if (state_.is_paused.load()) state_.logger.last_log_timestamp.store(unix_seconds_or_zero(state_.clock.now()));
  set_paused(state_, false);
  state_.recording_paused = false;
  if (state_.recording_active.load()) log::out("▶️ Screen recording resumed\n");
  log::out("▶️ Tracking resumed\n");
  return "Tracking resumed successfully";
}

}  // namespace velkorin
