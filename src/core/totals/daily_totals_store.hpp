#pragma once
// The `daily_time_totals` rows: one per (local date, user), absolute values.
#include "core/platform/clock.hpp"
#include "core/store/db.hpp"

#include <cstdint>
#include <string_view>

namespace velkorin {

struct DayTotals {
  std::int64_t total_seconds = 0;
  std::int64_t break_seconds = 0;
};

// The row of (`date`, `user_id`), or zeros when there is none.
db::DbResult<DayTotals> load_daily_totals(const db::PoolSlot& pool, std::string_view date, std::string_view user_id);

// Inserts or replaces the row of (`date`, `user_id`), stamped with `clock`'s
// Unix time. The counters are stored as signed 64-bit values bit for bit.
db::DbResult<void> upsert_daily_totals(const db::PoolSlot& pool, const Clock& clock, std::string_view date,
                                       std::string_view user_id, std::string_view org_id, std::uint64_t total_seconds,
                                       std::uint64_t break_seconds);

}  // namespace velkorin
