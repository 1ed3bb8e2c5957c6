#pragma once
// One logger run: installs the input hooks, then, while tracking lasts, closes
// one interval about every 60 s, and when tracking stops ends its session and
// removes the hooks.
#include "core/app/app_handle.hpp"

#include <cstdint>
#include <stop_token>

namespace velkorin {

class ActivityLogger;

// The body of the run's thread (ActivityLogger::start_activity_thread starts
// it). A stop request, or a later tracking start, supersedes the run: it then
// leaves at once and leaves the session, the flush context and the hooks to
// its successor.
void run_activity_logger(ActivityLogger& logger, AppHandle& app, std::uint32_t session_number, std::stop_token stop);

}  // namespace velkorin
