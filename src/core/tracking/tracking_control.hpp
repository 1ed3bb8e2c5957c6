#pragma once
// Starting, pausing, resuming and stopping tracking.
//
// A start claims IS_TRACKING, takes the next tracking session number, tells
// the page ("tracking-status" "initializing") and answers at once; a task on
// the tracking pool then begins a logger session and brings the workers up
// ("tracking-phase" per worker, then "tracking-status" "active"): the activity
// logger at once, screenshots after 500 ms and screen recording after 2 s when
// the settings ask for them and the capture workers are attached. Settings
// saved while the run goes on start each capture worker they ask for that the
// run has not started yet (the page may deliver them only after the start);
// workers already running keep the settings they began with. A capture
// worker begins only while tracking is not paused.
//
// A stop runs in a fixed order whether or not tracking runs: flags down, an
// open break ended at the stop's time, the logger run ended and waited for,
// the tail interval saved and the logger session ended (see stop_logger),
// recording stopped, the session summary flagged for another upload, worker
// threads joined within 5 s; 3 s later one sync pass and the archive of the
// session's files. Stops are serialised: a second stop waits for the first
// and then finds a stopped run. A start's session and logger run never begin
// in the middle of a stop.
#include "core/model/settings.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/tracking/tracking_services.hpp"

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace velkorin {

class ActivityLogger;
struct AppState;

class TrackingControl {
public:
  // `background` runs the post-stop sync and archive; it and `logger` must
  // outlive this object.
  TrackingControl(ActivityLogger& logger, WorkerPool& background, TrackingServices services = {});
  // Wakes the tasks of its own that are waiting and waits until none is left.
  ~TrackingControl();
  TrackingControl(const TrackingControl&) = delete;
  TrackingControl& operator=(const TrackingControl&) = delete;

  // "Tracking initialization started", or "Already tracking" (nothing else
  // happens); the error why nothing could be kept when the store could not be opened.
  std::expected<std::string, std::string> start_tracking_users_activity(AppHandle& app);
  // "Tracking paused successfully", or "Not currently tracking" (a success text).
  std::string pause_tracking_users_activity();
  // "Tracking resumed successfully", or the error "Not currently tracking".
  std::expected<std::string, std::string> resume_tracking_users_activity();
  // "Tracking stopped successfully", or "Cleanup task failed: {}".
  std::expected<std::string, std::string> stop_tracking_users_activity();
  // Called after settings were saved: in a run under way, starts each capture
  // worker they ask for that the run has not started.
  void settings_saved(const Settings& settings);

  // None of its own tasks is queued, running or waiting: no background start,
  // no capture worker's launch, no post-stop sync (lets a test see that
  // nothing is left to happen).
  bool idle();

private:
  enum class Worker { Screenshot, Recording };

  WorkerPool& tracking_runtime();
  void post_tracking(WorkerPool::Task task);
  void initialize_tracking_components(AppHandle& app, Settings settings, std::uint32_t session_number);
  void spawn_capture_thread(Worker worker, AppHandle& app, Settings settings, std::uint32_t session_number);
  // True for the first claim of `worker` in run `session_number`, false when
  // it was claimed before or a newer run began.
  bool claim(Worker worker, std::uint32_t session_number);
  void post_tracking_sync_and_archive(std::string session_id);
  // Ends an open break now (its row closed), leaving tracking paused for the
  // rest of the stop, and says `why`; nothing without one.
  void end_break_at_stop(const char* why);

  ActivityLogger& logger_;
  AppState& state_;
  WorkerPool& background_;
  const TrackingServices services_;
  std::stop_source stopping_;  // wakes this object's waiting tasks when it goes away
  // Held by a stop throughout, and by a start while it begins its session and
  // logger run.
  std::mutex run_mutex_;
  std::mutex tasks_mutex_;
  std::condition_variable tasks_done_;
  int background_tasks_ = 0;  // post-stop tasks not yet finished
  // The capture workers claimed by the latest run; `app` is null once it stopped.
  struct CaptureClaims {
    std::uint32_t session_number = 0;
    AppHandle* app = nullptr;
    bool screenshot = false;
    bool recording = false;
  };
  std::mutex capture_mutex_;
  CaptureClaims claims_;
  std::once_flag runtime_once_;
  std::unique_ptr<WorkerPool> runtime_;
};

}  // namespace velkorin
