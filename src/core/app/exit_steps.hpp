#pragma once
// The one ordered list of steps that ends a run. Every way out walks it from
// the top and skips only what it cannot do; a step runs at most once per
// process, whichever way reaches it first.
#include <array>
#include <string_view>

namespace velkorin {

enum class ExitStep {
  stop_auto_sync,      // no new sync pass starts
  stop_tracking,       // as its command stops it: the minute under way is stored
  stop_recording,      // the chunk under way is closed
  final_sync,          // one last pass, bounded, that delivers the tail
  end_loops,           // every loop told to end, tracking marked off
  save_daily_totals,   // the day's counters, and what a full store kept back
  end_logger_session,  // the session's summary
  join_threads,        // tracking's registered threads, within 5 s
  flush_uploads,       // what the last moments queued reaches the queue file
  remove_port_file,    // the browser endpoint's port
  checkpoint_store,    // the store's log folded into the store file
  remove_lock_file,    // last: a later run may start from here
};

enum class WayOut {
  close,         // the main window's close, SIGTERM, SIGINT, SIGHUP
  display_lost,  // the X server went away
  quit,          // the tray's Quit, a destroyed window, the main loop's end
  fault,         // an uncaught exception or an explicit panic
};

inline constexpr std::array kExitSteps = {
    ExitStep::stop_auto_sync, ExitStep::stop_tracking,     ExitStep::stop_recording,     ExitStep::final_sync,
    ExitStep::end_loops,      ExitStep::save_daily_totals, ExitStep::end_logger_session, ExitStep::join_threads,
    ExitStep::flush_uploads,  ExitStep::remove_port_file,  ExitStep::checkpoint_store,   ExitStep::remove_lock_file,
};

// Whether `way` takes `step`. Quit ends at once: tracking's own stop (which
// starts a sync) and the final sync wait for the network. A fault cannot wait
// for anything, nor trust the machinery that may have failed: it keeps only the
// day's end and the files that tell a later run this one is gone.
bool takes(WayOut way, ExitStep step);

// The step's name in the sequence's record.
std::string_view name_of(ExitStep step);

}  // namespace velkorin
