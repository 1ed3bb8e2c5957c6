#include "support/command_harness.hpp"
#include "support/store_fixture.hpp"

#include "core/base/log.hpp"
#include "core/commands/core_commands.hpp"
#include "core/logger/interval_store.hpp"
#include "core/model/user_state.hpp"
#include "core/store/schema.hpp"
#include "core/totals/daily_totals.hpp"
#include "core/totals/daily_totals_store.hpp"
#include "support/sample_records.hpp"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <latch>
#include <limits>

namespace velkorin {
namespace {

using namespace std::chrono;
using nlohmann::json;
using Counters = std::pair<std::uint64_t, std::uint64_t>;

// 2026-01-02 at `h:m:s` UTC (the harness's zone).
Clock::SystemTime jan2(int h, int m = 0, int s = 0) {
  return date::sys_days{date::year{2026} / 1 / 2} + hours(h) + minutes(m) + seconds(s);
}

struct DailyTotalsTest : ::testing::Test {
  explicit DailyTotalsTest(const char* zone = "UTC") : h(date::locate_zone(zone)) {
    commands::attach_core_commands(h.registry);
    h.clock.set_now(jan2(10));
  }

  void open_store() {
    auto pool = db::open_pool(tmp / "velkorin.db");
    ASSERT_TRUE(pool) << pool.error().display();
    ASSERT_TRUE(db::run_schema_migrations(**pool));
    ASSERT_TRUE(h.db.publish(*pool));
  }
  std::vector<std::string> rows() {
    auto c = db::connect(h.db);
    return testing::query_rows(**c,
                               "SELECT date, user_id, org_id, total_seconds, break_seconds, updated_at "
                               "FROM daily_time_totals ORDER BY date, user_id");
  }
  void put_row(const char* day, const char* user, int total, int breaks) {
    ASSERT_TRUE(upsert_daily_totals(h.db, h.clock, day, user, "", total, breaks));
  }
  json sign_in(std::uint64_t user_id) {
    json user{
        {"id", std::to_string(user_id)}, {"userId", user_id},     {"fullName", "Ann"},  {"email", "ann@example.org"},
        {"accessLevel", "user"},         {"organisation", "Org"}, {"organisationId", 7}};
    return h.value("set_login_status", json{{"value", true}, {"user", user}});
  }
  Counters counters() { return {h.state.today_total_seconds.load(), h.state.today_break_seconds.load()}; }
  // The rows without their stamps.
  std::vector<std::string> days() {
    std::vector<std::string> out;
    for (const auto& row : rows()) out.push_back(row.substr(0, row.rfind('|')));
    return out;
  }
  json save(std::uint64_t seconds, std::uint64_t breaks, const char* day) {
    return h.value("save_current_session_time", json{{"seconds", seconds}, {"breakSeconds", breaks}, {"date", day}});
  }

  testing::TempDir tmp;
  testing::CommandHarness h;
};

TEST_F(DailyTotalsTest, SavesAreAbsoluteAndSkipTheMidnightZeros) {
  open_store();
  const auto stamp = std::to_string(duration_cast<seconds>(jan2(10).time_since_epoch()).count());

  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 0}, {"breakSeconds", 0}}), nullptr);
  EXPECT_TRUE(rows().empty());

  // Signed out: the counters take the values but no row is written for nobody.
  // Zero with breaks is not the skip case.
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 0}, {"breakSeconds", 30}}), nullptr);
  EXPECT_EQ(counters(), Counters(0, 30));
  EXPECT_TRUE(rows().empty());
  save_daily_totals_on_exit(h.state);
  EXPECT_TRUE(rows().empty());

  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 5400}, {"breakSeconds", 600}}), nullptr);
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 3600}, {"breakSeconds", 0}}), nullptr);
  EXPECT_EQ(rows(), std::vector<std::string>{"2026-01-02|42|7|3600|0|" + stamp});
  EXPECT_EQ(h.value("get_today_total_time"), 3600);
}

// Sets the largest size the store may grow to on every pooled connection.
void limit_store(db::PoolSlot& slot, const std::string& pages) {
  std::vector<sqlite::PooledConnection> all;
  for (int k = 0; k < 10; ++k) all.push_back(db::connect(slot).value());
  for (auto& c : all) ASSERT_TRUE(c->execute(("PRAGMA max_page_count = " + pages).c_str()));
}

// No room for one more row: the file may not grow and its last page is full.
void fill_store(db::PoolSlot& slot) {
  const auto pages = testing::query_rows(**db::connect(slot), "PRAGMA page_count").at(0);
  limit_store(slot, pages);
  for (int k = 0; (*db::connect(slot))
                      ->execute(fmt::format("INSERT INTO daily_time_totals (date, user_id, updated_at) VALUES "
                                            "('filler-{}', 'filler', 0)",
                                            k)
                                    .c_str());
       ++k) {
  }
}

// Room again: the store may grow and the filler is gone.
void make_room(db::PoolSlot& slot) {
  limit_store(slot, "1073741823");
  ASSERT_TRUE((*db::connect(slot))->execute("DELETE FROM daily_time_totals WHERE user_id = 'filler'"));
}

// A full store refuses the day's totals: the pages hear it once, in plain
// words, and a page loaded meanwhile asks; the totals last sent are saved at
// the first write that succeeds again, and the pages hear the store has room.
TEST_F(DailyTotalsTest, ATotalAFullStoreRefusedIsSavedAsSoonAsThereIsRoom) {
  open_store();
  h.state.storage_news.attach(h.app);
  EXPECT_EQ(sign_in(42), nullptr);
  const auto news = [&] {
    std::vector<json> out;
    for (const auto& e : h.app.events())
      if (e.name == "storage-status") out.push_back(json::parse(e.payload_json));
    return out;
  };
  const json full{{"full", true},
                  {"message",
                   "Storage full: the disk has no room for tracked activity. It is kept in memory and saved as soon "
                   "as there is space again."}};
  const json room{{"full", false}, {"message", nullptr}};
  EXPECT_EQ(h.value("get_storage_status"), room);

  fill_store(h.db);
  for (const auto seconds : {3000, 3600}) {
    const auto saved = h.value("save_current_session_time", json{{"seconds", seconds}, {"breakSeconds", 600}});
    EXPECT_EQ(saved, (json{{"failed", "SQLite error: database or disk is full"}})) << seconds;
  }
  EXPECT_EQ(news(), std::vector<json>{full}) << "once while the store stays full";
  EXPECT_EQ(h.value("get_storage_status"), full);
  EXPECT_FALSE(h.state.daily_totals_unsaved.get().empty());

  make_room(h.db);
  EXPECT_TRUE(rows().empty()) << "nothing is written before a write tries";
  ASSERT_FALSE(store_interval(h.state, testing::sample_interval()).refused);
  const auto stamp = std::to_string(duration_cast<seconds>(jan2(10).time_since_epoch()).count());
  EXPECT_EQ(rows(), std::vector<std::string>{"2026-01-02|42|7|3600|600|" + stamp});
  EXPECT_EQ(news(), (std::vector<json>{full, room}));
  EXPECT_EQ(h.value("get_storage_status"), room);
  EXPECT_TRUE(h.state.daily_totals_unsaved.get().empty());
}

TEST_F(DailyTotalsTest, SignInLoadsTheUsersDaySignOutZeroes) {
  open_store();
  put_row("2026-01-02", "42", 7200, 900);
  put_row("2026-01-02", "0", 11, 1);

  EXPECT_EQ(h.value("is_logged_in"), false);
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  EXPECT_EQ(counters(), Counters(7200, 900));
  EXPECT_EQ(h.state.current_date.get(), "2026-01-02");
  EXPECT_EQ(h.value("get_today_break_time_cmd"), 900);

  // A user id of 0 is still a user.
  EXPECT_EQ(sign_in(0), nullptr);
  EXPECT_EQ(counters(), Counters(11, 1));

  // A sign-in with a malformed user, or with an empty token no request could
  // use, is refused as an argument and changes nothing.
  json hollow{{"id", "5"},
              {"userId", 5},
              {"fullName", "B"},
              {"email", "b@example.org"},
              {"accessLevel", "user"},
              {"organisation", "Org"},
              {"organisationId", 7},
              {"accessToken", ""}};
  for (const json& given : {json{{"userId", 1}}, hollow}) {
    auto refused = h.value("set_login_status", json{{"value", true}, {"user", given}});
    EXPECT_TRUE(
        refused["failed"].get<std::string>().starts_with("invalid args `user` for command `set_login_status`: "))
        << refused;
    EXPECT_EQ(h.value("is_logged_in"), true);
    EXPECT_EQ(h.state.user_state.copy()->userId, 0u);
  }

  // Sign-out ignores the user it is given, readable or not.
  json user{{"id", "5"},
            {"userId", 5},
            {"fullName", "B"},
            {"email", "b@example.org"},
            {"accessLevel", "user"},
            {"organisation", "Org"},
            {"organisationId", 7}};
  for (const json& given : {user, json{{"userId", 1}}}) {
    EXPECT_EQ(sign_in(42), nullptr);
    EXPECT_EQ(h.value("set_login_status", json{{"value", false}, {"user", given}}), nullptr) << given;
    EXPECT_EQ(h.value("is_logged_in"), false);
    EXPECT_FALSE(h.state.user_state.copy());
    EXPECT_EQ(counters(), Counters(0, 0));
    EXPECT_EQ(h.state.current_date.get(), "");
  }

  // Signed in without a user: flag set, nothing loaded.
  EXPECT_EQ(h.value("set_login_status", json{{"value", true}, {"user", nullptr}}), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  EXPECT_EQ(h.state.current_date.get(), "");
}

TEST_F(DailyTotalsTest, SignInBeforeTheStoreOpensStartsTheNewUserFromZero) {
  // The previous user's day, still in the counters.
  h.state.today_total_seconds = 50;
  h.state.today_break_seconds = 5;
  h.state.current_date.set("2026-01-02");
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  ASSERT_TRUE(h.state.user_state.copy());
  EXPECT_EQ(h.state.user_state.copy()->userId, 42u);
  EXPECT_EQ(counters(), Counters(0, 0));
  EXPECT_EQ(h.state.current_date.get(), "");  // the next read retries

  auto refused = h.value("save_current_session_time", json{{"seconds", 60}, {"breakSeconds", 0}});
  EXPECT_EQ(refused, (json{{"failed", "Config error: DB pool not initialised — call db::init_db() at startup"}}));
  EXPECT_EQ(h.state.today_total_seconds.load(), 60u);  // kept for the next save
}

// A day holds at most its own length; a page may name only a day it can
// still be counting: today, the day before, or the day after (its engine took
// a change of the system's zone first). Anything else is refused, said in the
// log, and changes nothing.
TEST_F(DailyTotalsTest, TotalsLongerThanTheirDayOrForOtherDaysAreRefused) {
  open_store();
  EXPECT_EQ(sign_in(42), nullptr);
  log::Capture capture;
  const std::uint64_t day = 24 * 3600;
  const struct {
    json args;
    const char* refusal;
  } refused[] = {
      {{{"seconds", day + 1}, {"breakSeconds", 0}}, "Refused daily time of 86401s total"},
      {{{"seconds", 60}, {"breakSeconds", day + 1}}, "Refused daily time of 60s total, 86401s breaks"},
      {{{"seconds", std::numeric_limits<std::uint64_t>::max()}, {"breakSeconds", 0}}, "Refused daily time of "},
      {{{"seconds", day + 1}, {"breakSeconds", 0}, {"date", "2026-01-01"}}, "Refused daily time of 86401s total"},
      {{{"seconds", 60}, {"breakSeconds", 0}, {"date", "2026-01-04"}}, "Refused daily time for 2026-01-04: neither"},
      {{{"seconds", 60}, {"breakSeconds", 0}, {"date", "2025-12-31"}}, "Refused daily time for 2025-12-31: neither"},
      {{{"seconds", 60}, {"breakSeconds", 0}, {"date", "2026-01-02'; --"}}, "Refused daily time: its day is not"},
      {{{"seconds", 60}, {"breakSeconds", 0}, {"date", ""}}, "Refused daily time: its day is not"},
  };
  for (const auto& c : refused) {
    auto reply = h.value("save_current_session_time", c.args);
    ASSERT_TRUE(reply.contains("failed")) << c.args;
    EXPECT_TRUE(reply["failed"].get<std::string>().starts_with(c.refusal)) << reply;
    EXPECT_NE(capture.text(log::Stream::Err).find("⚠️ " + reply["failed"].get<std::string>() + "\n"),
              std::string::npos)
        << "the refusal is logged";
    EXPECT_EQ(counters(), Counters(0, 0));
  }
  EXPECT_TRUE(rows().empty());

  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", day}, {"breakSeconds", 0}}), nullptr);
  EXPECT_EQ(save(day, 0, "2026-01-01"), nullptr);
  EXPECT_EQ(save(60, 0, "2026-01-03"), nullptr);
  EXPECT_EQ(days(),
            (std::vector<std::string>{"2026-01-01|42|7|86400|0", "2026-01-02|42|7|86400|0", "2026-01-03|42|7|60|0"}));
}

TEST_F(DailyTotalsTest, AFailedDayChangeReadChangesNothingAndIsRetried) {
  h.state.current_date.set("2026-01-01");
  h.state.today_total_seconds = 100;
  h.state.today_break_seconds = 10;

  EXPECT_EQ(h.value("get_today_total_time"), 100);  // store not open yet
  EXPECT_EQ(h.state.current_date.get(), "2026-01-01");

  open_store();
  put_row("2026-01-02", "", 40, 4);
  EXPECT_EQ(h.value("get_today_total_time"), 40);
  EXPECT_EQ(h.state.current_date.get(), "2026-01-02");
  EXPECT_EQ(h.value("get_today_break_time_cmd"), 4);
}

TEST_F(DailyTotalsTest, FirstReadLoadsTodayEvenWithoutADateChange) {
  open_store();
  EXPECT_EQ(sign_in(42), nullptr);
  h.state.current_date.set("");  // as after a start-up load without a user
  put_row("2026-01-02", "42", 300, 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(h.value("get_today_total_time"), 300);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                "📅 Date changed to 2026-01-02 — loaded 300s total, 0s breaks for user 42"),
            std::string::npos);
}

// A page whose zone rules put midnight an hour before the program's counts
// for the day after the program's today: it saves under that day and reads
// that day's totals back, never the program's today as its own; a read that
// names the counters' day, or none, or no date, reads the counters.
TEST_F(DailyTotalsTest, APageReadsTheTotalsOfTheDayItCountsFor) {
  open_store();
  h.clock.set_now(jan2(23, 10));
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(save(4000, 60, "2026-01-02"), nullptr);
  EXPECT_EQ(save(0, 0, "2026-01-03"), nullptr);  // the page's new day begins
  EXPECT_EQ(save(120, 0, "2026-01-03"), nullptr);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-02|42|7|4000|60", "2026-01-03|42|7|120|0"}));
  const auto read = [&](const json& args) {
    return std::make_pair(h.value("get_today_total_time", args), h.value("get_today_break_time_cmd", args));
  };
  EXPECT_EQ(read({{"date", "2026-01-03"}}), std::make_pair(json(120), json(0))) << "the page's day";
  for (const json& args : {json::object(), json{{"date", "2026-01-02"}}, json{{"date", "Jan 2"}}})
    EXPECT_EQ(read(args), std::make_pair(json(4000), json(60))) << args;
  EXPECT_EQ(read({{"date", "2025-12-30"}}), std::make_pair(json(0), json(0))) << "a day with no row";
}

// Across midnight each save goes to the day the page counted it for, whatever
// its size: the new day's first count (rounded one second over the time since
// midnight) stays on the new day, and the day before's last count, arriving
// after it, changes only the day before.
TEST_F(DailyTotalsTest, EachSaveGoesToTheDayItWasCountedFor) {
  open_store();
  h.clock.set_now(jan2(0) - seconds(60));
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(save(53, 0, "2026-01-01"), nullptr);

  h.clock.set_now(jan2(0, 0, 21));
  EXPECT_EQ(save(22, 0, "2026-01-02"), nullptr);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-01|42|7|53|0", "2026-01-02|42|7|22|0"}));
  EXPECT_EQ(save(60, 5, "2026-01-01"), nullptr);
  EXPECT_EQ(counters(), Counters(22, 0)) << "the counters stay on the new day";
  EXPECT_EQ(h.value("get_today_total_time"), 22);

  // A save that names no day belongs to the day the counters hold.
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 30}, {"breakSeconds", 0}}), nullptr);
  save_daily_totals_on_exit(h.state);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-01|42|7|60|5", "2026-01-02|42|7|30|0"}));

  // The day before's total while the counters still hold that day keeps them
  // there, and today's moves them on.
  h.clock.set_now(jan2(23, 59, 59) + seconds(30));
  EXPECT_EQ(save(86399, 0, "2026-01-02"), nullptr);
  EXPECT_EQ(h.state.current_date.get(), "2026-01-02");
  EXPECT_EQ(counters(), Counters(86399, 0));
  EXPECT_EQ(save(29, 0, "2026-01-03"), nullptr);
  EXPECT_EQ(h.state.current_date.get(), "2026-01-03");
  EXPECT_EQ(counters(), Counters(29, 0));
}

// A machine that slept past midnight: the page's new day starts from two zeros
// while the counters still hold the day before's last backup, which is shorter
// than the new day so far. Nothing may file it under the new day.
TEST_F(DailyTotalsTest, TheNewDaysZerosMoveTheCountersToTheNewDay) {
  open_store();
  h.clock.set_now(jan2(0) - minutes(5));
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 7200}, {"breakSeconds", 600}}), nullptr);

  h.clock.set_now(jan2(8));
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 0}, {"breakSeconds", 0}}), nullptr);
  EXPECT_EQ(counters(), Counters(0, 0));
  EXPECT_EQ(h.state.current_date.get(), "2026-01-02");
  // The program ends before the page saves a second of the new day.
  save_daily_totals_on_exit(h.state);

  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-01|42|7|7200|600", "2026-01-02|42|7|0|0"}));
  EXPECT_EQ(h.value("get_today_total_time"), 0);
}

// After a fall-back the clock reads less than the time since midnight: a long
// day's total is still that day's, and the day may hold all of its 25 hours.
struct DailyTotalsFallBackTest : DailyTotalsTest {
  DailyTotalsFallBackTest() : DailyTotalsTest("America/New_York") {}
};

TEST_F(DailyTotalsFallBackTest, ALongTotalOnTheFallBackDayStaysOnIt) {
  open_store();
  const auto nov1_midnight = date::sys_days{date::year{2026} / 11 / 1} + hours(4);  // 00:00 EDT
  h.clock.set_now(nov1_midnight + seconds(10));
  EXPECT_EQ(sign_in(42), nullptr);
  // 23:30 EST: 84600 s by the clock, 88200 s since midnight.
  h.clock.set_now(nov1_midnight + hours(24) + minutes(30));
  EXPECT_EQ(save(86000, 600, "2026-11-01"), nullptr);
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 86100}, {"breakSeconds", 600}}), nullptr);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-11-01|42|7|86100|600"}));

  // Past midnight, the day's last count: more than 24 hours, still its own.
  h.clock.set_now(nov1_midnight + hours(25) + seconds(5));
  EXPECT_EQ(save(89990, 600, "2026-11-01"), nullptr);
  EXPECT_EQ(save(5, 0, "2026-11-02"), nullptr);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-11-01|42|7|89990|600", "2026-11-02|42|7|5|0"}));
}

// Totals refused by a full store are each kept for their own day, across a
// midnight and a sign-out, and each saved to its own row once there is room.
TEST_F(DailyTotalsTest, RefusedTotalsKeepTheirDayUntilThereIsRoom) {
  open_store();
  h.clock.set_now(jan2(0) - seconds(10));
  EXPECT_EQ(sign_in(42), nullptr);
  fill_store(h.db);
  EXPECT_TRUE(save(600, 30, "2026-01-01").contains("failed"));
  EXPECT_TRUE(save(610, 30, "2026-01-01").contains("failed"));

  h.clock.set_now(jan2(0, 0, 30));
  EXPECT_EQ(h.value("get_today_total_time"), 0);
  EXPECT_TRUE(save(25, 0, "2026-01-02").contains("failed"));
  EXPECT_TRUE(save(620, 30, "2026-01-01").contains("failed")) << "the day before's last count, late";
  EXPECT_EQ(counters(), Counters(25, 0));
  // A new sign-in reads the day's kept total, not the older stored one.
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(counters(), Counters(25, 0));
  EXPECT_EQ(h.value("set_login_status", json{{"value", false}}), nullptr);

  make_room(h.db);
  ASSERT_FALSE(store_interval(h.state, testing::sample_interval()).refused);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-01|42|7|620|30", "2026-01-02|42|7|25|0"}));
  EXPECT_TRUE(h.state.daily_totals_unsaved.get().empty());
}

// Room returns only at the exit: its save writes what was kept too.
TEST_F(DailyTotalsTest, TheExitSavesTheTotalsKeptWhileTheStoreWasFull) {
  open_store();
  h.clock.set_now(jan2(0) - seconds(10));
  EXPECT_EQ(sign_in(42), nullptr);
  fill_store(h.db);
  EXPECT_TRUE(save(600, 0, "2026-01-01").contains("failed"));
  h.clock.set_now(jan2(0, 0, 40));
  EXPECT_TRUE(save(40, 0, "2026-01-02").contains("failed"));
  make_room(h.db);
  save_daily_totals_on_exit(h.state);
  EXPECT_EQ(days(), (std::vector<std::string>{"2026-01-01|42|7|600|0", "2026-01-02|42|7|40|0"}));
}

TEST_F(DailyTotalsTest, ConcurrentReadsAreEachAnswered) {
  open_store();
  put_row("2026-01-02", "", 77, 0);
  constexpr int calls = 8;
  std::latch done(calls);
  std::atomic<int> answered{0};
  for (int i = 0; i < calls; ++i) {
    h.dispatcher.handle_page_call({i % 2 ? "get_today_total_time" : "get_today_break_time_cmd", json::object(), "main",
                                   commands::ReplyChannel([&, i](commands::Reply r) {
                                     EXPECT_TRUE(r.ok);
                                     EXPECT_EQ(r.json, i % 2 ? "77" : "0");
                                     ++answered;
                                     done.count_down();
                                   })});
  }
  done.wait();
  EXPECT_EQ(answered.load(), calls);
}

}  // namespace
}  // namespace velkorin
