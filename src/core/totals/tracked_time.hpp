#pragma once
// Every stored interval adds its seconds to time_tracking_data under its local
// day, project and task (0 for time without a task), which the time
// statistics commands read. Time without a project belongs to no entry.
#include "core/model/activity_interval.hpp"
#include "core/state/app_state.hpp"

namespace velkorin {

void record_tracked_time(AppState& state, const ActivityInterval& interval);

}  // namespace velkorin
