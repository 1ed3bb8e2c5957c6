// The zone table the web processes read: it is the machine's rules, as the
// C library reads them, and the program puts it in place without needless
// writes or overriding the user's own table.
#include "shell/zone_rules.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>
#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace velkorin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const fs::path kZoneinfo = "/usr/share/zoneinfo";

// Every zone and link the machine's rules name, and their version.
std::set<std::string> machine_zone_names(std::string& version) {
  std::ifstream source(kZoneinfo / "tzdata.zi");
  std::set<std::string> names;
  std::string line;
  std::getline(source, line);
  std::smatch found;
  if (std::regex_search(line, found, std::regex("# version (\\S+)"))) version = found[1];
  while (std::getline(source, line)) {
    if (line.starts_with("Z ")) names.insert(line.substr(2, line.find(' ', 2) - 2));
    if (line.starts_with("L ")) names.insert(line.substr(line.rfind(' ') + 1));
  }
  return names;
}

// The offset from UTC, in seconds, of `zone` at `when` as the C library reads the machine's rules.
long machine_offset(const std::string& zone, std::time_t when) {
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
  std::tm local{};
  ::localtime_r(&when, &local);
  return local.tm_gmtoff;
}

struct EngineZone {
  explicit EngineZone(const std::string& zone) {
    UChar id[128];
    u_uastrncpy(id, zone.c_str(), 127);
    calendar = ucal_open(id, -1, "en_US", UCAL_GREGORIAN, &status);
  }
  ~EngineZone() { ucal_close(calendar); }
  EngineZone(const EngineZone&) = delete;
  EngineZone& operator=(const EngineZone&) = delete;

  std::string id() {
    UChar id[128];
    const int32_t length = ucal_getTimeZoneID(calendar, id, 128, &status);
    std::string out(static_cast<size_t>(length), '\0');
    u_austrncpy(out.data(), id, length);
    return out;
  }

  long offset(std::time_t when) {
    ucal_setMillis(calendar, static_cast<UDate>(when) * 1000.0, &status);
    return (ucal_get(calendar, UCAL_ZONE_OFFSET, &status) + ucal_get(calendar, UCAL_DST_OFFSET, &status)) / 1000;
  }

  UErrorCode status = U_ZERO_ERROR;
  UCalendar* calendar = nullptr;
};

std::time_t utc(int year, int month, int day, int hour = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  return ::timegm(&tm);
}

// The engine's library, pointed at the folder the program fills, reads every
// zone of the machine as the C library does: twice a month for twenty years
// in every zone, and every hour of two decades in the zones whose rules
// changed after the library's own table was made, or whose rules are hard to
// write in its form (negative saving, changes outside the day's wall clock,
// half-hour savings, changes with no rule).
TEST(ZoneRules, TheWebEnginesLibraryReadsTheMachinesRules) {
  ASSERT_EQ(std::getenv(kZoneRulesVariable), nullptr) << "the test needs the engine's library to read our table";
  TempDir dir;
  ASSERT_TRUE(provide_zone_rules(dir.path(), process_env(), embedded_zone_rules()));
  std::string version;
  const auto names = machine_zone_names(version);
  ASSERT_GT(names.size(), 400U);
  UErrorCode status = U_ZERO_ERROR;
  EXPECT_EQ(std::string(ucal_getTZDataVersion(&status)), version) << "the table read is the machine's";

  std::vector<std::string> wrong;
  // The first moment in `moments` at which the two differ.
  const auto compare = [&](const std::string& name, const std::vector<std::time_t>& moments) {
    EngineZone zone(name);
    if (!U_SUCCESS(zone.status) || zone.id() != name) return wrong.push_back(name + ": unknown to the engine");
    for (const auto when : moments)
      if (zone.offset(when) != machine_offset(name, when)) return wrong.push_back(name + " at " + std::to_string(when));
  };
  std::vector<std::time_t> twice_a_month;
  for (int year = 2020; year <= 2040; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day : {1, 15}) twice_a_month.push_back(utc(year, month, day, 12));
  for (const auto& name : names) compare(name, twice_a_month);
  std::vector<std::time_t> hourly;
  for (auto when = utc(2022, 1, 1); when < utc(2042, 1, 1); when += 3600) hourly.push_back(when);
  for (const std::string name : {"Pacific/Fiji", "America/Mexico_City", "America/Nuuk", "Africa/Cairo",
                                 "America/Asuncion", "Asia/Almaty", "Europe/Dublin", "America/Santiago",
                                 "Australia/Lord_Howe", "Pacific/Chatham", "Africa/Casablanca", "Europe/Lisbon"})
    compare(name, hourly);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " differ, the first: " << (wrong.empty() ? "" : wrong.front());
}

ino_t inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ZoneRules, WritesTheTableOnceAndReplacesAnotherOne) {
  TempDir dir;
  FakeEnv env;
  const auto table = dir.path() / "zone-rules" / "zoneinfo64.res";
  ASSERT_TRUE(provide_zone_rules(dir.path(), env, embedded_zone_rules()));
  EXPECT_EQ(env.get(kZoneRulesVariable), (dir.path() / "zone-rules").string());
  const auto written = read_file(table);
  ASSERT_TRUE(written);
  EXPECT_TRUE(*written == embedded_bytes(embedded_zone_rules().files[0]));
  EXPECT_EQ(fs::status(table).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // The next start finds it as written: no write.
  const auto first = inode(table);
  FakeEnv next;
  ASSERT_TRUE(provide_zone_rules(dir.path(), next, embedded_zone_rules()));
  EXPECT_EQ(inode(table), first);

  // A table left by another build is replaced.
  std::ofstream(table, std::ios::trunc) << "another table";
  FakeEnv after_another_build;
  ASSERT_TRUE(provide_zone_rules(dir.path(), after_another_build, embedded_zone_rules()));
  EXPECT_TRUE(read_file(table).value_or("") == *written);
}

TEST(ZoneRules, KeepsTheUsersTableAndTheEnginesOwnWhenItCannotWrite) {
  TempDir dir;
  FakeEnv users;
  users.set(kZoneRulesVariable, "/opt/newer-zones");
  ASSERT_TRUE(provide_zone_rules(dir.path(), users, embedded_zone_rules()));
  EXPECT_EQ(users.get(kZoneRulesVariable), "/opt/newer-zones");
  EXPECT_FALSE(fs::exists(dir.path() / "zone-rules"));

  // The folder's place is taken by a file: nothing to point at.
  std::ofstream(dir.path() / "zone-rules") << "";
  FakeEnv env;
  EXPECT_FALSE(provide_zone_rules(dir.path(), env, embedded_zone_rules()));
  EXPECT_EQ(env.get(kZoneRulesVariable), std::nullopt);
}

}  // namespace
}  // namespace velkorin
