#include "core/app/exit_steps.hpp"

namespace velkorin {

bool takes(WayOut way, ExitStep step) {
  switch (way) {
    case WayOut::close:
    case WayOut::display_lost: return true;
    case WayOut::quit: return step != ExitStep::stop_tracking && step != ExitStep::final_sync;
    case WayOut::fault:
      switch (step) {
        case ExitStep::stop_auto_sync:
        case ExitStep::end_loops:
        case ExitStep::save_daily_totals:
        case ExitStep::end_logger_session:
        case ExitStep::remove_port_file:
        case ExitStep::remove_lock_file: return true;
        default: return false;
      }
  }
  return false;
}

std::string_view name_of(ExitStep step) {
  switch (step) {
    case ExitStep::stop_auto_sync: return "stop auto-sync";
    case ExitStep::stop_tracking: return "stop tracking";
    case ExitStep::stop_recording: return "stop recording";
    case ExitStep::final_sync: return "final sync";
    case ExitStep::end_loops: return "end loops";
    case ExitStep::save_daily_totals: return "save daily totals";
    case ExitStep::end_logger_session: return "end logger session";
    case ExitStep::join_threads: return "join threads";
    case ExitStep::flush_uploads: return "flush uploads";
    case ExitStep::remove_port_file: return "remove port file";
    case ExitStep::checkpoint_store: return "checkpoint store";
    case ExitStep::remove_lock_file: return "remove lock file";
  }
  return "";
}

}  // namespace velkorin
