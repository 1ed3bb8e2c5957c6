#pragma once
// The totals of one logger session from its stored intervals and breaks. An
// interval whose activity type is exactly "break" is a break; every other one
// is work. The session's tracked time is the span of its intervals, as the
// service's summary counts it, so pauses before the first interval or after
// the last are not in it. A change of the wall clock stretches no summary: its
// duration is at most the session's real length (to the nearest second), and
// its start is its end less that length, so it never ends before it begins. The sync sends the service a summary of its
// own, counted differently: model/session_summary.hpp says how and why.
#include "core/model/activity_interval.hpp"
#include "core/model/breaks.hpp"
#include "core/model/session_summary.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkorin {

struct SummaryFrame {
  std::string session_id;
  std::uint64_t now = 0;            // the end of the session (Unix seconds)
  std::uint64_t session_start = 0;  // when the session began
  std::string device_id;
  std::string device_name;
  // How long the session really ran (boot-time clock), when this process
  // measured it; none for a session a kill left unended.
  std::optional<std::uint64_t> real_seconds{};
};

// `intervals` oldest first, as the store returns them; `breaks` the session's
// closed breaks.
SessionSummary summarize_session(const SummaryFrame& frame, const std::vector<ActivityInterval>& intervals,
                                 const std::vector<BreakRecord>& breaks = {});

// Where the summary of a session that was never ended closes: the end of its
// last interval or break, its start when it has neither.
std::uint64_t last_recorded_moment(std::uint64_t session_start, const std::vector<ActivityInterval>& intervals,
                                   const std::vector<BreakRecord>& breaks);

}  // namespace velkorin
