#include "core/json/date_time.hpp"
#include "core/logger/interval_measure.hpp"
#include "support/logger_fixture.hpp"
#include "support/sample_records.hpp"

namespace velkorin::testing {
namespace {

using std::chrono::seconds;

TEST(IntervalTimeTexts, WallClockAtTheOffsetWithTheShortestExactFraction) {
  const auto at = json::UtcTime{std::chrono::seconds{1'772'442'000}};  // 2026-03-02 09:00:00 UTC
  const struct {
    json::UtcTime time;
    seconds offset;
    const char* expected;
  } cases[] = {
      {at, seconds{5 * 3600 + 1800}, "2026-03-02T14:30:00+05:30"},
      {at + std::chrono::milliseconds{250}, seconds{-4 * 3600}, "2026-03-02T05:00:00.250-04:00"},
      {at + std::chrono::microseconds{123}, seconds{0}, "2026-03-02T09:00:00.000123+00:00"},
      {at + std::chrono::nanoseconds{1}, seconds{0}, "2026-03-02T09:00:00.000000001+00:00"},
      {at, seconds{-9 * 3600}, "2026-03-02T00:00:00-09:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::format_rfc3339_at_offset(c.time, c.offset), c.expected);

  const struct {
    seconds offset;
    const char* expected;
  } offsets[] = {{seconds{19800}, "+05:30"},
                 {seconds{-14400}, "-04:00"},
                 {seconds{0}, "+00:00"},
                 {seconds{1050}, "+00:17:30"},
                 {seconds{-30}, "-00:00:30"}};
  for (const auto& c : offsets) EXPECT_EQ(utc_offset_text(c.offset), c.expected);
}

TEST_F(LoggerTest, AnIntervalCarriesItsEndInLocalTimeAndUtc) {
  LoggerParts kolkata(date::locate_zone("Asia/Kolkata"));
  ActivityLogger local{kolkata.state, {input, windows, idle}, kolkata.device, kolkata.env, kolkata.folders};
  const auto i = measure_interval(local, kStart + std::chrono::milliseconds{500}, 60, {});
  EXPECT_EQ(i.local_timestamp, "2026-03-02T14:30:00.500+05:30");
  EXPECT_EQ(i.utc_timestamp, "2026-03-02T09:00:00.500+00:00");
  EXPECT_EQ(i.timezone, "+05:30");
}

TEST(RecentIntervals, KeepsTheLastHundredOldestFirst) {
  RecentIntervals recent;
  for (std::uint64_t k = 1; k <= 101; ++k) {
    auto i = sample_interval();
    i.timestamp = k;
    recent.append(i);
  }
  const auto kept = recent.snapshot();
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept.front().timestamp, 2u);
  EXPECT_EQ(kept.back().timestamp, 101u);
}

}  // namespace
}  // namespace velkorin::testing
