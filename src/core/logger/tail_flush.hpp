#pragma once
// The tail flush at stop: the activity since the last interval close (or since
// the session start when nothing closed yet) is saved as one partial interval
// noted "partial_interval_on_stop", so a stop loses no tracked time. It is
// dated from its start to when its work ended (the stop, or the start of a
// break the stop found open). No event is emitted; every outcome is a printed line.
namespace velkorin {

class ActivityLogger;

void force_flush(ActivityLogger& logger);

}  // namespace velkorin
