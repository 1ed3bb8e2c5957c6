#pragma once
// One interval close of a logger run, about every 60 s: the run's input counts
// are taken, the interval is measured, stored and kept in memory, and the
// page hears "activity-logged". What is stored is committed at once, so a
// crash loses at most the interval still open.
#include "core/activity/activity_counters.hpp"
#include "core/app/app_handle.hpp"

#include <memory>

namespace velkorin {

class ActivityLogger;

// Failures are printed ("❌ Failed to log activity: {}"); the run goes on.
void close_interval(ActivityLogger& logger, AppHandle& app, const std::shared_ptr<ActivityCounters>& counters);

}  // namespace velkorin
