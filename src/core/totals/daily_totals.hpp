#pragma once
// Today's tracked and break seconds: kept in the process-wide counters for the
// current local day, stored as one row per day and user, loaded at start-up and
// sign-in, and reloaded when the local date moves on.
#include "core/store/db_error.hpp"

#include <cstdint>

namespace velkorin {

struct AppState;

// Zeroes both counters and forgets the date they belong to.
void reset_daily_counters(AppState& state);

// Loads today's row of the signed-in user into the counters (zeros and no date
// when nobody is signed in). On a store failure nothing changes.
db::DbResult<void> load_time_tracking_data(AppState& state);

// Writes the counters to the row of the day they belong to. A total larger
// than the time since local midnight cannot be today's: it is the previous
// day's, still being reported by a front end that has not rolled over yet, and
// goes to that day's row. Saves run one at a time, so the row ends with the
// counters of the last save. With nobody signed in nothing is written. A save
// refused for lack of room is made again as soon as the store has room.
db::DbResult<void> save_daily_totals(AppState& state);

// The largest total a save can hold now: the seconds since local midnight
// plus the whole previous day (the front end may not have rolled over yet).
std::uint64_t longest_daily_total(AppState& state);

// Reloads the counters when the local date is no longer the one they belong
// to (or none is set). A failed read changes nothing, so the next call retries.
void check_date_change(AppState& state);

// The exit paths' save: failures are reported, never raised.
void save_daily_totals_on_cleanup(AppState& state);

}  // namespace velkorin
