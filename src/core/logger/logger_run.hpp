#pragma once
// One logger run: installs the input hooks, then, while tracking lasts, closes
// one interval about every 60 s of tracked time (pauses and breaks left out),
// and after a day in one session carries on in a new one. Ending tracking is
// the stop's job (see stop_logger): the run only leaves when told to.
#include "core/runtime/app_handle.hpp"

#include <cstdint>
#include <stop_token>

namespace velkorin {

class ActivityLogger;

// The body of the run's thread (ActivityLogger::start_activity_thread starts
// it). A stop request (the stop and a later tracking start make one) ends the
// run at once, a cleared is_tracking or the shutdown flag at its next wake: it
// then leaves the session, the tail, the flush context and the hooks to
// whoever ended it.
void run_activity_logger(ActivityLogger& logger, AppHandle& app, std::uint32_t session_number, std::stop_token stop);

}  // namespace velkorin
