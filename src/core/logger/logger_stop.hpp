#pragma once
// What stopping tracking does to the activity logger, in this order: the
// logger run is told to end and waited for, so nothing of it can close an
// interval or end the session any more; the tail since the last close is
// saved; the session is ended with its summary; the run's flush context and
// hooks go. Stops are serialised by their caller.
#include <string>

namespace velkorin {

class ActivityLogger;

// The id of the session that was current (empty when none was).
std::string stop_logger(ActivityLogger& logger);

}  // namespace velkorin
