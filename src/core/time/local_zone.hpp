#pragma once
// The program's local time zone, taken as the C library takes it, so the page
// (whose engine reads TZ too) and the back end agree on the day, its midnight
// and every stored offset: TZ when set, else the system's zone
// (/etc/localtime). date::current_zone() alone would read only the latter.
#include "core/platform/env.hpp"

#include <date/tz.h>

namespace velkorin {

// From TZ: "" (or ":" alone) is UTC; a leading ':' is dropped; what remains
// names a zone of the zone database or one of its files (an absolute path,
// links followed). A TZ that names none of them (an unknown name, or a POSIX
// rule such as "JST-9", which the zone database cannot express) is reported
// and read as UTC, as the C library reads a name it cannot load. Without TZ:
// the system's zone, or UTC when that cannot be determined.
const date::time_zone* local_zone(const Env& env);

}  // namespace velkorin
