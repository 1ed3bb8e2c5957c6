#pragma once
// The process-wide state: every flag, counter and managed holder that the
// commands, the worker threads and the exit paths share. One object, built once
// by the entry point and handed to everyone, so a test can build a fresh one.
// Flags keep their upper-case names. A module's larger share is a header of
// its own in this folder (logger_state.hpp, break_state.hpp, ...), written by
// that module and held here, so the modules above share it without depending
// on one another; nothing of this lives in globals.
#include "core/base/guarded.hpp"
#include "core/base/random_id.hpp"
#include "core/platform/clock.hpp"
#include "core/state/break_state.hpp"
#include "core/state/interval_id.hpp"
#include "core/state/logger_state.hpp"
#include "core/state/named_item.hpp"
#include "core/state/pause_ledger.hpp"
#include "core/state/settings_state.hpp"
#include "core/state/status_news.hpp"
#include "core/state/storage_news.hpp"
#include "core/state/time_tracking_data.hpp"
#include "core/state/totals_mark.hpp"
#include "core/state/unsaved_totals.hpp"
#include "core/store/db.hpp"
#include "core/time/local_zone.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <date/tz.h>

namespace velkorin {

class UserState;

struct AppState {
  // `zone` is the local time zone that decides "today", every midnight and
  // every stored offset (none: the process's, see local_zone); tests pass
  // one explicitly. `db` is the store's pool slot: the program passes the
  // process-wide one, tests their own.
  AppState(Clock& clock, LocalZone zone, db::PoolSlot& db, IdGenerator new_id = random_uuid_v4);
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  Clock& clock;
  const LocalZone zone;
  db::PoolSlot& db;
  IdGenerator new_id;

  // Tracking flags. shutdown_requested is only ever set, never cleared.
  // is_paused is written through set_paused only, so the ledger of paused
  // time follows it.
  std::atomic<bool> is_tracking{false};
  std::atomic<bool> is_paused{false};
  PauseLedger pause_ledger;
  std::atomic<bool> shutdown_requested{false};
  // Number of tracking starts so far; wraps.
  std::atomic<std::uint32_t> tracking_session_counter{0};

  // Screen recording flags.
  std::atomic<bool> recording_active{false};
  std::atomic<bool> recording_running{false};
  std::atomic<bool> recording_paused{false};
  // The path of the screenshot taken last, until the next interval takes it.
  Guarded<std::optional<std::string>> last_screenshot_path;

  // True while a user is signed in; user_state holds that user (include
  // "core/model/user_state.hpp" to use it).
  std::atomic<bool> login_status{false};

private:
  std::unique_ptr<UserState> user_state_;

public:
  UserState& user_state;

  // Today's tracked seconds (breaks included) and break seconds, and the local
  // date ("%Y-%m-%d") they belong to; empty when none.
  std::atomic<std::uint64_t> today_total_seconds{0};
  std::atomic<std::uint64_t> today_break_seconds{0};
  Guarded<std::string> current_date;
  // When the counters were last set (see mark_totals_set): what a reloaded page adds to them.
  TotalsMark totals_mark;
  // Serialises writes of the daily totals row.
  std::mutex daily_totals_save_mutex;
  // Saves of the daily totals refused for lack of room, each for its own day:
  // made again when the store has room.
  Guarded<UnsavedDayTotals> daily_totals_unsaved;

  // current_interval_id and interval_start_time.
  IntervalIdState current_interval_id;

  Guarded<TimeTrackingData> time_tracking_data;

  // The open break, if any.
  BreakState breaks;

  // Told after every change of is_tracking, is_paused or the open break.
  StatusNews status_news;
  // Whether the store has room, as the last write found.
  StorageNews storage_news{db};

  // What the browser bridge found amiss with its ports (one "⚠️" line each),
  // shown with the network status.
  Guarded<std::vector<std::string>> bridge_port_warnings;

  // Worker threads drained by stop and exit (joined at most once).
  Guarded<std::vector<std::jthread>> tracking_threads;

  // The current logger session and its intervals.
  LoggerState logger;

  // Managed states the front end fills before tracking starts.
  SettingsState settings_state;
  ProjectState project_state;
  TaskState task_state;
};

// Pauses or resumes tracking now (is_paused and the ledger of paused time),
// and tells the pages the status. Every start, pause, resume, break and stop
// passes here after its flags are set, so this is where the news goes out.
void set_paused(AppState& state, bool paused);
// Whole seconds of tracked time so far: monotonic, with every pause and break
// left out. Interval lengths are differences of it.
std::int64_t tracked_seconds(const AppState& state);

// Reports that the process-wide state exists (the entry point calls it once).
void init_global_state(const AppState& state);

}  // namespace velkorin
