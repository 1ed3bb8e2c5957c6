#include "core/time/local_zone.hpp"
#include "core/base/log.hpp"
#include "core/platform/env.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/time/local_date.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velkorin {
namespace {

using namespace std::chrono;

// Sets the process's TZ (or unsets it) for the C library and the program alike,
// and puts back what was there.
class ProcessTz {
public:
  explicit ProcessTz(const std::optional<std::string>& tz) {
    if (const char* was = std::getenv("TZ")) before_ = was;
    apply(tz);
  }
  ~ProcessTz() { apply(before_); }
  ProcessTz(const ProcessTz&) = delete;
  ProcessTz& operator=(const ProcessTz&) = delete;

private:
  static void apply(const std::optional<std::string>& tz) {
    if (tz) setenv("TZ", tz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> before_;
};

// The C library's local offset and date at `when`.
struct CLocal {
  seconds offset;
  date::year_month_day day;
};
CLocal c_local(date::sys_seconds when) {
  const std::time_t t = when.time_since_epoch().count();
  std::tm tm{};
  localtime_r(&t, &tm);
  return {seconds{tm.tm_gmtoff}, date::year{tm.tm_year + 1900} / date::month{static_cast<unsigned>(tm.tm_mon + 1)} /
                                     date::day{static_cast<unsigned>(tm.tm_mday)}};
}

// Whatever form TZ takes, the program's local zone gives the offset and the
// day the C library gives: on both sides of summer-time changes and of Tokyo's
// midnight, in summer and in winter.
TEST(LocalZone, AgreesWithTheCLibraryOnOffsetAndDayForEachFormOfTz) {
  FakeClock clock;
  const date::sys_seconds instants[] = {
      date::sys_days{date::year{2026} / 1 / 15} + 12h,
      date::sys_days{date::year{2026} / 7 / 15} + 12h,
      date::sys_days{date::year{2026} / 3 / 2} + 14h + 59min + 59s,  // 23:59:59 in Tokyo
      date::sys_days{date::year{2026} / 3 / 2} + 15h,                // midnight in Tokyo
      date::sys_days{date::year{2026} / 3 / 8} + 6h + 59min,         // New York an hour before its change
      date::sys_days{date::year{2026} / 3 / 8} + 7h,
      date::sys_days{date::year{2026} / 3 / 29} + 0h + 59min,  // Berlin a minute before its change
      date::sys_days{date::year{2026} / 3 / 29} + 1h,
  };
  const struct {
    std::optional<std::string> tz;
    const char* zone;  // the zone found; nullptr: the system's
  } cases[] = {
      {"Asia/Tokyo", "Asia/Tokyo"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {":/usr/share/zoneinfo/Asia/Kolkata", "Asia/Kolkata"},
      {"Japan", "Japan"},  // a link of the zone database
      {"posix/Europe/Berlin", "Europe/Berlin"},
      {"", "UTC"},
      {":", "UTC"},
      {"Nowhere/Special", "UTC"},
      {std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz.value_or("(unset)"));
    ProcessTz tz(c.tz);
    const date::time_zone* zone = local_zone(process_env(), clock).get();
    ASSERT_NE(zone, nullptr);
    if (c.zone != nullptr) {
      EXPECT_EQ(zone->name(), c.zone);
    }
    for (const auto when : instants) {
      SCOPED_TRACE(date::format("%F %T UTC", when));
      const auto c_says = c_local(when);
      EXPECT_EQ(zone->get_info(when).offset, c_says.offset);
      EXPECT_EQ(local_date(when, zone), c_says.day);
    }
  }
}

// A TZ the zone database cannot read is said, and local time is UTC; a name it
// can read is said too, so the log shows which zone dates everything.
TEST(LocalZone, SaysWhichZoneItTook) {
  FakeClock clock;
  log::Capture capture;
  {
    ProcessTz tz("Nowhere/Special\n");
    EXPECT_EQ(local_zone(process_env(), clock).get()->name(), date::locate_zone("UTC")->name());
  }
  {
    ProcessTz tz("Asia/Tokyo");
    EXPECT_EQ(local_zone(process_env(), clock).get()->name(), "Asia/Tokyo");
  }
  EXPECT_EQ(capture.text(log::Stream::Err),
            "⚠️ TZ=Nowhere/Special\\n names no zone of the zone database: local time is UTC\n");
  EXPECT_EQ(capture.text(log::Stream::Out), "🕐 Local time zone from TZ: Asia/Tokyo\n");
}

// The system's zone changed under the running program (a laptop that
// travels; TZ unset): the program takes the new zone on the first use a
// second after it last read the system's, and says so, so its day is the
// page's again within the second. A zone that cannot be read for a while
// (the file being replaced) leaves the last one in place.
TEST(LocalZone, FollowsTheSystemsZoneWithinASecondOfItsChange) {
  FakeClock clock;
  const date::time_zone* system = date::locate_zone("UTC");
  int reads = 0;
  LocalZone zone(clock, system, [&] {
    ++reads;
    return system;
  });
  log::Capture capture;
  const auto day = [&] { return local_date_text(clock.now(), zone.get()); };
  const auto start = day();

  system = date::locate_zone("Pacific/Honolulu");  // 10 h behind UTC: the day before at midnight UTC
  EXPECT_EQ(day(), start) << "read again only a second after the last read";
  EXPECT_EQ(reads, 0);
  clock.advance(999ms);
  EXPECT_EQ(zone.get()->name(), "UTC");
  clock.advance(1ms);
  EXPECT_EQ(zone.get()->name(), "Pacific/Honolulu");
  EXPECT_NE(day(), start);
  EXPECT_EQ(reads, 1) << "once for every use within the second";

  system = nullptr;
  clock.advance(5s);
  EXPECT_EQ(zone.get()->name(), "Pacific/Honolulu") << "a zone that cannot be read keeps the last";
  system = date::locate_zone("Pacific/Honolulu");
  clock.advance(1s);
  EXPECT_EQ(zone.get()->name(), "Pacific/Honolulu");
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(capture.text(log::Stream::Out),
            "🕐 The system's time zone changed from UTC to Pacific/Honolulu: days are dated in "
            "Pacific/Honolulu from now on\n")
      << "a change is said once";
}

// Many threads use the zone at once while it changes: each gets a zone of
// the database, and one of them at a time reads the system's.
TEST(LocalZone, ManyUsersAtOnceReadTheSystemsZoneOneAtATime) {
  FakeClock clock;
  log::Capture capture;
  std::atomic<int> reading{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> reads{0};
  const date::time_zone* zones[] = {date::locate_zone("UTC"), date::locate_zone("Asia/Tokyo")};
  LocalZone zone(
      clock, zones[0],
      [&] {
        overlapped = overlapped || reading.fetch_add(1) > 0;
        const auto* read = zones[reads.fetch_add(1) % 2];
        reading.fetch_sub(1);
        return read;
      },
      0ms);
  std::vector<std::jthread> users;
  for (int t = 0; t < 8; ++t)
    users.emplace_back([&] {
      for (int k = 0; k < 2000; ++k) {
        const auto* got = zone.get();
        ASSERT_TRUE(got == zones[0] || got == zones[1]) << (got ? got->name() : "null");
      }
    });
  users.clear();
  EXPECT_FALSE(overlapped.load());
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace velkorin
