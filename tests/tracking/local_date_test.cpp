#include "core/tracking/local_date.hpp"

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
