#pragma once
// The activity logger: what it needs besides the process-wide state (the
// desktop it watches, the installation's identity, the data folder), the hook
// thread with the pattern history, and the logger runs. The entry point builds
// one for the process; tests build their own on fakes and virtual time.
//
// Its operations live beside it, one job per file: sessions (start, end and
// summary), the logger run and its interval close, the tail flush, the
// statistics and insights, and the archive of session files. A tracking run
// uses them in this order:
//
//   start: n = tracking_session_counter++, is_tracking = true,
//          start_new_session(logger, user), logger.start_activity_thread(app, n)
//   stop:  is_tracking = false, stop_logger(logger) (the run ended and joined,
//          the tail saved, the session ended, the hooks removed),
//          later archive_synced_sessions(logger, the ended session's id)
#include "core/activity/activity_state.hpp"
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"
#include "core/platform/foreground_window.hpp"
#include "core/platform/idle_probe.hpp"
#include "core/platform/input_hooks.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"
#include "core/store/device.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velkorin {

struct LoggerDesktop {
  InputHooks& input;
  ForegroundWindow& windows;
  IdleProbe& idle;
};

class ActivityLogger {
public:
  ActivityLogger(AppState& state, LoggerDesktop desktop, DeviceIdentity& device, const Env& env, Folders folders);
  // Tells every run to end and waits for it.
  ~ActivityLogger();
  ActivityLogger(const ActivityLogger&) = delete;
  ActivityLogger& operator=(const ActivityLogger&) = delete;

  // Starts the logger run of one tracking start on a thread of its own.
  // `session_number` is that start's number: tracking_session_counter before
  // the start added 1. A run ends when tracking stops, at shutdown, after a
  // day of ticks, or as soon as a later start supersedes it; runs that are
  // still about are told to end and are waited for before the new one starts,
  // so at most one run exists and the newest one gets the input counts.
  void start_activity_thread(AppHandle& app, std::uint32_t session_number);

  // Tells every run to end and waits until it has.
  void stop_runs();

  // Runs whose thread has not finished yet.
  std::size_t live_runs() const;

  AppState& state;
  ForegroundWindow& windows;
  IdleProbe& idle;
  DeviceIdentity& device;
  const Env& env;
  const Folders folders;
  // The hook thread and the pattern history that spans every session.
  ActivityState activity;

private:
  struct Run {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  mutable std::mutex runs_mutex_;
  std::vector<Run> runs_;
};

}  // namespace velkorin
