#pragma once
// The activity logger's share of the process-wide state: the current logger
// session, the timing of its intervals, the intervals kept in memory and what
// the tail flush needs of the running logger. Held by AppState, so the breaks,
// the browser bridge and the stop path read the same values.
#include "core/activity/activity_counters.hpp"
#include "core/base/guarded.hpp"
#include "core/state/named_item.hpp"
#include "core/state/recent_intervals.hpp"
#include "core/state/unstored_intervals.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

// What the tail flush needs of the running logger: the selection as of the
// last close and the run's counters.
struct FlushContext {
  std::optional<NamedItem> project;
  std::optional<NamedItem> task;
  std::shared_ptr<ActivityCounters> counters;
};

struct LoggerState {
  // The current session; empty while none is active. AppState fills it with a
  // generated identifier when it is built, and the logger's start-up empties
  // it again, so the first session of the process carries the counter 0001.
  Guarded<std::string> CURRENT_SESSION_ID;
  // Unix seconds: when the logger started or the current session began (kept
  // after the session ends), and when its last interval closed (0: none yet).
  std::atomic<std::uint64_t> SESSION_START_TIME{0};
  std::atomic<std::uint64_t> LAST_LOG_TIMESTAMP{0};
  // Clock::boot_now() when the current session began: its real length, which
  // no change of the wall clock stretches or shrinks.
  std::atomic<std::int64_t> SESSION_START_BOOT_NS{0};
  // Unix seconds at which a break began on the open interval's work (0: none
  // since the interval began). The logger run closes the interval there; a
  // stop that comes first ends its tail there.
  std::atomic<std::uint64_t> WORK_ENDS_AT{0};
  // Where the open interval began, in whole seconds of tracked time (see
  // tracked_seconds): set when a session starts and at every close. Lengths
  // are measured from it, never from the wall clock.
  std::atomic<std::int64_t> INTERVAL_MARK{0};
  // The id the open interval is stored under once its progress is on disk
  // (empty: none yet). Its close and the tail take it, so an interval that a
  // kill left in both the progress and the intervals is stored once.
  Guarded<std::string> OPEN_INTERVAL_ID;
  // Source of the counter part of session identifiers; only ever grows.
  std::atomic<std::uint64_t> SESSION_ID_COUNTER{0};
  RecentIntervals RECENT_INTERVALS;
  // Closed intervals waiting for room in the store.
  UnstoredIntervals UNSTORED_INTERVALS;
  // Set while a logger run runs; lock it before the selection holders and the counters.
  Guarded<std::optional<FlushContext>> CURRENT_FLUSH_CTX;
  // One archive run at a time: it is also the only writer of "sync_status.json".
  std::mutex archive_mutex;
};

}  // namespace velkorin
