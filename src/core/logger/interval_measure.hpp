#pragma once
// What every interval record measures the same way, whether the logger closes
// it or the tail flush saves it: the foreground window and its browser
// details, the idle time, the classification, the scores and unusual patterns,
// the device and the local and UTC time texts of its end.
#include "core/activity/activity_counters.hpp"
#include "core/model/activity_interval.hpp"
#include "core/platform/clock.hpp"
#include "core/state/named_item.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velkorin {

class ActivityLogger;

// An interval of `length` seconds (at least 1) ending `now`, with the input
// `counts` taken for it. Adds the counts to the pattern history. Identity,
// session, owner, timestamps, selection, screenshot and notes are left to the caller.
ActivityInterval measure_interval(ActivityLogger& logger, Clock::SystemTime now, std::uint64_t length,
                                  const InputCounts& counts);
// The same for an interval still open: its patterns are left to its close, so
// the history holds each interval once.
ActivityInterval measure_open_interval(ActivityLogger& logger, Clock::SystemTime now, std::uint64_t length,
                                       const InputCounts& counts);

// The selected project and task as the interval's ids and names.
void assign_selection(ActivityInterval& interval, const std::optional<NamedItem>& project,
                      const std::optional<NamedItem>& task);

// The UTC offset as "+05:30" or "-04:00"; with seconds ("+00:17:30") when it has them.
std::string utc_offset_text(std::chrono::seconds offset);

}  // namespace velkorin
