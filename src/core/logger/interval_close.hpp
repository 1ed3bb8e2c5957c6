#pragma once
// One interval close of a logger run, about every 60 s of tracked time: the
// run's input counts are taken, the interval is measured, stored (or kept in
// memory while the store refuses it) and kept in the history, and the page
// hears "activity-logged". What is stored is committed at once, so a crash
// loses at most the interval still open.
#include "core/activity/activity_counters.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace velkorin {

class ActivityLogger;

// Where the work of the open interval stopped: at `at` (Unix seconds: a
// pause or a break began, the machine was suspended), with `tracked` seconds
// of tracked time by then (none: all tracked so far).
struct WorkEnd {
  std::uint64_t at = 0;
  std::optional<std::int64_t> tracked;
};

// Dated now, or where its work ended. Failures are printed ("❌ Failed to log
// activity: {}"); the run goes on. A store that is full is storage news
// (totals/store_reports.hpp).
void close_interval(ActivityLogger& logger, AppHandle& app, const std::shared_ptr<ActivityCounters>& counters,
                    std::optional<WorkEnd> ended = std::nullopt);

// The tracked seconds since the open interval began (at least 1), up to
// `until` (tracked seconds; none: now), where the next interval begins.
std::uint64_t take_interval_length(AppState& state, std::optional<std::int64_t> until = std::nullopt);

// The id a closing interval is stored under: the one its progress was
// written with, else a new one. It becomes the current interval id.
std::string take_interval_id(AppState& state);

// Unix seconds at which the open interval began: its session's start, the
// last close, or the end of a break since.
std::uint64_t open_interval_start(const AppState& state);

}  // namespace velkorin
