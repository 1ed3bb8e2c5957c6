#include "core/time/local_date.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using namespace std::chrono;

TEST(LocalDate, DayAndSecondsSinceMidnightFollowTheZone) {
  auto when = date::sys_days{date::year{2026} / 1 / 1} + hours(23) + minutes(30);  // 23:30 UTC
  EXPECT_EQ(local_date_text(when, date::locate_zone("UTC")), "2026-01-01");
  EXPECT_EQ(seconds_since_local_midnight(when, date::locate_zone("UTC")), 84600u);
  EXPECT_EQ(local_date_text(when, date::locate_zone("Asia/Kolkata")), "2026-01-02");  // 05:00
  EXPECT_EQ(seconds_since_local_midnight(when, date::locate_zone("Asia/Kolkata")), 18000u);
  EXPECT_EQ(local_date_text(when, date::locate_zone("America/New_York")), "2026-01-01");
}

// The next local midnight, also where a clock change skips it (Santiago moves
// from 00:00 straight to 01:00): the new day then begins at the change.
TEST(LocalDate, NextMidnightIsWhereTheNextLocalDayBegins) {
  const auto utc = [](date::year_month_day day, hours h) { return date::sys_days{day} + h; };
  const struct {
    const char* zone;
    Clock::SystemTime when, midnight;
  } cases[] = {
      {"UTC", utc(date::year{2026} / 1 / 1, 23h), utc(date::year{2026} / 1 / 2, 0h)},
      {"UTC", utc(date::year{2026} / 1 / 2, 0h), utc(date::year{2026} / 1 / 3, 0h)},
      {"Asia/Tokyo", utc(date::year{2026} / 3 / 2, 9h), utc(date::year{2026} / 3 / 2, 15h)},
      {"Asia/Tokyo", utc(date::year{2026} / 3 / 2, 15h), utc(date::year{2026} / 3 / 3, 15h)},
      {"America/Santiago", utc(date::year{2026} / 9 / 5, 16h), utc(date::year{2026} / 9 / 6, 4h)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const auto* zone = date::locate_zone(c.zone);
    const auto midnight = next_local_midnight(c.when, zone);
    EXPECT_EQ(midnight, c.midnight);
    EXPECT_NE(local_date(midnight, zone), local_date(midnight - seconds(1), zone));
  }
}

TEST(LocalDate, ADayLastsFromItsMidnightToTheNext) {
  const struct {
    const char* zone;
    date::year_month_day day;
    std::uint64_t seconds;
  } cases[] = {
      {"UTC", date::year{2026} / 11 / 1, 86400},
      {"America/New_York", date::year{2026} / 11 / 1, 90000},  // fall-back: 25 hours
      {"America/New_York", date::year{2026} / 3 / 8, 82800},   // spring-forward: 23 hours
      {"America/Santiago", date::year{2026} / 9 / 6, 82800},   // begins at 01:00
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(local_day_seconds(c.day, date::locate_zone(c.zone)), c.seconds);
  }
}

TEST(ParseDate, StrictYearMonthDay) {
  struct Case {
    const char* text;
    const char* reason;  // nullptr: accepted
  };
  for (auto c : {Case{"2024-01-31", nullptr}, Case{"2024-1-5", nullptr}, Case{"2024-01", "premature end of input"},
                 Case{"", "premature end of input"}, Case{"2024-", "premature end of input"},
                 Case{"2024-01-01x", "trailing input"}, Case{"2024-01-011", "trailing input"},
                 Case{"2024/01/01", "input contains invalid characters"},
                 Case{" 2024-01-01", "input contains invalid characters"},
                 Case{"abcd-01-01", "input contains invalid characters"}, Case{"2024-13-01", "input is out of range"},
                 Case{"2024-02-30", "input is out of range"}, Case{"2023-02-29", "input is out of range"},
                 Case{"2024-00-10", "input is out of range"}, Case{"99999999999-01-01", "input is out of range"}}) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_date(c.text);
    if (c.reason == nullptr) {
      EXPECT_TRUE(parsed);
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.reason);
    }
  }
  EXPECT_EQ(parse_date("2024-02-29"), (date::year{2024} / 2 / 29));
}

}  // namespace
}  // namespace velkorin
