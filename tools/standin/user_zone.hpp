#pragma once
// The user's calendar days on the stand-in. The screens ask for days by date
// alone ("2026-12-25"), so the service reads them, and groups what it
// received into them, in the time zone the user saved in the profile, read
// the way the page reads that text to show times: both then agree on which
// day every minute belongs to.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace date {
class time_zone;
}

namespace velkorin::standin {

using Day = std::chrono::sys_days;

class UserZone {
public:
  UserZone() = default;  // UTC

  // "" is the organisation's default zone (Asia/Kolkata); a row id of the
  // page's zone table ("Asia-IN-AsiaKolkata-11") is that row's zone; an offset
  // "GMT+5:30", "UTC-4", "GMT+0530" or "GMT" is that fixed offset; a zone name
  // is that zone; any other text is the computer's own zone (TZ, else the
  // system's), as the page falls back to its computer's.
  static UserZone from_saved(std::string_view saved);

  // The calendar day `unix_seconds` falls on.
  Day day_of(std::int64_t unix_seconds) const;
  // The first second of `day` (where a clock change skips midnight, the moment the day begins).
  std::int64_t start_of(Day day) const;
  // Seconds since the wall clock last read midnight, for the clock texts.
  std::int64_t wall_seconds(std::int64_t unix_seconds) const;

private:
  std::int64_t offset_at(std::int64_t unix_seconds) const;

  const date::time_zone* zone_ = nullptr;  // none: the fixed offset
  std::int64_t fixed_offset_ = 0;          // seconds ahead of UTC
};

}  // namespace velkorin::standin
