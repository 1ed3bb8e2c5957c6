#pragma once
// The totals of one logger session from its stored intervals. An interval
// whose activity type is exactly "break" is a break; every other one is work.
#include "core/model/activity_interval.hpp"
#include "core/model/session_summary.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace velkorin {

struct SummaryFrame {
  std::string session_id;
  std::uint64_t now = 0;            // the end of the session (Unix seconds)
  std::uint64_t session_start = 0;  // when the session began
  std::string device_id;
  std::string device_name;
};

// `intervals` oldest first, as the store returns them.
SessionSummary summarize_session(const SummaryFrame& frame, const std::vector<ActivityInterval>& intervals);

}  // namespace velkorin
