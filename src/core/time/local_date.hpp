#pragma once
// Calendar days in the user's local time zone: the day key "%Y-%m-%d" of the
// daily totals and statistics, and a strict reader of such keys.
#include "core/platform/clock.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <date/date.h>
#include <date/tz.h>

namespace velkorin {

// The local calendar date of `when` in `zone`.
date::year_month_day local_date(Clock::SystemTime when, const date::time_zone* zone);
std::string format_date(date::year_month_day day);  // "%Y-%m-%d"
std::string local_date_text(Clock::SystemTime when, const date::time_zone* zone);
// Whole seconds elapsed since local midnight at `when`.
std::uint64_t seconds_since_local_midnight(Clock::SystemTime when, const date::time_zone* zone);
// The first moment of the local day after the one `when` falls on (where a
// clock change skips midnight, the moment the new day begins).
Clock::SystemTime next_local_midnight(Clock::SystemTime when, const date::time_zone* zone);

// How long the local day `day` lasts in `zone`, in seconds: 24 hours, or 23
// or 25 on a day the clocks change.
std::uint64_t local_day_seconds(date::year_month_day day, const date::time_zone* zone);

// Reads exactly "%Y-%m-%d" (month and day of one or two digits). The error is
// the reason: "premature end of input", "trailing input", "input contains
// invalid characters" or "input is out of range".
std::expected<date::year_month_day, std::string> parse_date(std::string_view text);

}  // namespace velkorin
