// The stop of tracking and the sync and archive that follow it.
#include "core/base/log.hpp"
#include "core/tracking/tracking_control.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/logger_stop.hpp"
#include "core/logger/session_archive.hpp"
#include "core/state/app_state.hpp"
#include "core/store/session_sync_flag.hpp"
#include "core/tracking/breaks.hpp"
#include "core/tracking/tracking_threads.hpp"

#include <fmt/format.h>

#include <exception>

namespace velkorin {

using namespace std::chrono_literals;

std::expected<std::string, std::string> TrackingControl::stop_tracking_users_activity() {
  log::out("🛑 stop_tracking_users_activity called\n");
  // A second stop (the window closed while the page stops, two page calls)
  // waits here and then finds a stopped run: one tail, one end.
  std::lock_guard running(run_mutex_);
  {
    // Before the flag drops, so settings saved from here on start nothing and
    // a start that follows keeps its own claims.
    std::lock_guard lock(capture_mutex_);
    claims_.app = nullptr;
  }
  state_.IS_TRACKING = false;
  end_break_at_stop("☕ A break is open at stop: it ends now\n");
  // The pages hear of the stop now, not after the tail is saved.
  state_.status_news.tell(state_);
  const std::string session_id = stop_logger(logger_);
  if (state_.RECORDING_ACTIVE.load()) {
    state_.RECORDING_RUNNING = false;
    if (services_.capture != nullptr) services_.capture->stop_current_chunk();
    state_.RECORDING_ACTIVE = false;
  }
  if (!session_id.empty()) {
    // After the summary holds its final values, so no upload in between can
    // leave them undelivered.
    if (auto flagged = db::flag_session_for_resync(state_.db, session_id); flagged)
      log::out("🔄 Session summary flagged for re-sync with final values\n");
    else log::err("⚠️ Failed to reset session sync flag on stop: {}\n", flagged.error().display());
  }
  end_break_at_stop("☕ A break started while tracking stopped: it ends now\n");
  // The breaks ended above left tracking paused for the tail; nothing is tracked now.
  set_paused(state_, false);
  state_.CURRENT_INTERVAL_ID.clear_current_interval_id();

  try {
    join_tracking_threads(state_, state_.clock, state_.clock.steady_now());
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("Cleanup task failed: {}", e.what()));
  }
  state_.CURRENT_INTERVAL_ID.clear_current_interval_id();

  if (!session_id.empty()) {
    log::out("📦 Initiating post-tracking sync and archival...\n");
    post_tracking_sync_and_archive(session_id);
  }
  log::out("✅ Tracking stopped\n");
  return "Tracking stopped successfully";
}

void TrackingControl::end_break_at_stop(const char* why) {
  if (!state_.breaks.BREAK_ACTIVE.load()) return;
  log::out("{}", why);
  if (auto ended = end_open_break(state_, BreakEnd::for_stop); !ended)
    log::err("⚠️ The open break did not end: {}\n", ended.error());
}

bool TrackingControl::idle() {
  {
    std::lock_guard lock(tasks_mutex_);
    if (background_tasks_ != 0) return false;
  }
  return tracking_runtime().idle();
}

void TrackingControl::post_tracking_sync_and_archive(std::string session_id) {
  {
    std::lock_guard lock(tasks_mutex_);
    ++background_tasks_;
  }
  const bool posted = background_.post([this, session_id = std::move(session_id)] {
    if (state_.clock.sleep_for(3s, stopping_.get_token())) {
      if (services_.sync == nullptr) {
        log::err("⚠️ Post-stop sync failed: Sync service not initialized\n");
      } else if (auto synced = services_.sync->run_sync_now(); !synced) {
        log::err("⚠️ Post-stop sync failed: {}\n", synced.error());
      }
      if (auto archived = archive_synced_sessions(logger_, session_id); archived)
        log::out("📦 Archival completed:\n{}\n", *archived);
      else log::err("⚠️ Archival failed: {}\n", archived.error());
    }
    std::lock_guard lock(tasks_mutex_);
    --background_tasks_;
    tasks_done_.notify_all();
  });
  if (!posted) {
    std::lock_guard lock(tasks_mutex_);
    --background_tasks_;
  }
}

}  // namespace velkorin
