#pragma once
// Day totals that a full store refused. Each is kept for its own day and user
// until a later write finds room, whatever the date is by then, so neither a
// midnight nor a sign-out in between loses it.
#include <cstdint>
#include <string>
#include <vector>

namespace velkorin {

struct DayTotalsRow {
  std::string date;  // "%Y-%m-%d", the local day the seconds were counted for
  std::string user_id;
  std::string org_id;
  std::uint64_t total_seconds = 0;
  std::uint64_t break_seconds = 0;
};

// At most one row per (date, user): a newer total of the same day replaces the older.
using UnsavedDayTotals = std::vector<DayTotalsRow>;

}  // namespace velkorin
