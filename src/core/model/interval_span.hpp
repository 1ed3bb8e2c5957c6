#pragma once
// The seconds an interval covers. A closed interval is dated by its end, the
// tail saved at a stop by its start; a session's tracked time runs from the
// start of its first interval to the end of its last.
#include "core/model/activity_interval.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velkorin {

struct IntervalSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

inline IntervalSpan interval_span(std::int64_t timestamp, std::int64_t duration,
                                  const std::optional<std::string>& notes) {
  if (notes == kTailNote) return {timestamp, timestamp + duration};
  return {timestamp - duration, timestamp};
}

}  // namespace velkorin
