#pragma once
// Today's tracked and break seconds: kept in the process-wide counters for the
// current local day, stored as one row per day and user, loaded at start-up and
// sign-in, and reloaded when the local date moves on.
#include "core/store/db_error.hpp"
#include "core/totals/daily_totals_store.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace velkorin {

struct AppState;

// Zeroes both counters and forgets the date they belong to.
void reset_daily_counters(AppState& state);

// Loads today's row of the signed-in user into the counters (zeros and no date
// when nobody is signed in). On a store failure nothing changes.
db::DbResult<void> load_time_tracking_data(AppState& state);

// The day a page's save is for and the longest total that day can hold (its
// whole length). A page names the day it counted the seconds for: today, the
// day before or after (a change of the system's zone the page took first), or
// the day the counters were loaded for (a machine that slept for days); any
// other is refused with the reason. A save that names none is
// for the day the counters were loaded for (today when none was), which the
// page's new-day zeros or a read of today's totals move on.
struct SaveDay {
  std::string date;
  std::uint64_t longest_seconds = 0;
};
std::expected<SaveDay, std::string> day_of_save(AppState& state, const std::optional<std::string>& named);

// The totals of the day a page counts for: the counters when they hold it, or
// when it names none (or no date), else that day's row. A page whose zone
// rules date an hour otherwise than the program's reads its own day's all the
// same, never the program's today as its own.
db::DbResult<DayTotals> page_day_totals(AppState& state, const std::optional<std::string>& day);

// Writes the totals a page counted for `day` to that day's row, and never to
// another's. The counters take them when they are today's or the counters
// still hold that day; a total of the day before that arrives after the
// counters moved on changes only its own row. Saves run one at a time, so a
// row ends with the last save of its day. With nobody signed in nothing is
// written. A save refused for lack of room is kept for its own day and user
// and made again as soon as the store has room, whatever the date is by then.
db::DbResult<void> save_day_totals(AppState& state, const std::string& day, std::uint64_t total_seconds,
                                   std::uint64_t break_seconds);

// Writes the counters to the row of the day they belong to, as save_day_totals does.
db::DbResult<void> save_daily_totals(AppState& state);

// Writes every total kept while the store was full to its own day's row;
// false when the store refused one again (it and the rest stay kept).
bool save_unsaved_daily_totals(AppState& state);

// Reloads the counters when the local date is no longer the one they belong
// to (or none is set). A failed read changes nothing, so the next call retries.
void check_date_change(AppState& state);

// The exit's save: the day's counters, then the totals kept while the store
// was full; failures are reported, never raised.
void save_daily_totals_on_exit(AppState& state);

}  // namespace velkorin
