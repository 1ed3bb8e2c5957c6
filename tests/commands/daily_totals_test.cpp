#include "support/command_harness.hpp"
#include "support/store_fixture.hpp"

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
  DailyTotalsTest() {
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
  Counters counters() { return {h.state.TODAY_TOTAL_SECONDS.load(), h.state.TODAY_BREAK_SECONDS.load()}; }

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
  save_daily_totals_on_cleanup(h.state);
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

  // No room for one more row: the file may not grow and its last page is full.
  const auto pages = testing::query_rows(**db::connect(h.db), "PRAGMA page_count").at(0);
  limit_store(h.db, pages);
  for (int k = 0; (*db::connect(h.db))
                      ->execute(fmt::format("INSERT INTO daily_time_totals (date, user_id, updated_at) VALUES "
                                            "('filler-{}', 'filler', 0)",
                                            k)
                                    .c_str());
       ++k) {
  }
  for (const auto seconds : {3000, 3600}) {
    const auto saved = h.value("save_current_session_time", json{{"seconds", seconds}, {"breakSeconds", 600}});
    EXPECT_EQ(saved, (json{{"failed", "SQLite error: database or disk is full"}})) << seconds;
  }
  EXPECT_EQ(news(), std::vector<json>{full}) << "once while the store stays full";
  EXPECT_EQ(h.value("get_storage_status"), full);
  EXPECT_TRUE(h.state.DAILY_TOTALS_UNSAVED.load());

  limit_store(h.db, "1073741823");
  ASSERT_TRUE((*db::connect(h.db))->execute("DELETE FROM daily_time_totals WHERE user_id = 'filler'"));
  EXPECT_TRUE(rows().empty()) << "nothing is written before a write tries";
  ASSERT_FALSE(store_interval(h.state, testing::sample_interval()).refused);
  const auto stamp = std::to_string(duration_cast<seconds>(jan2(10).time_since_epoch()).count());
  EXPECT_EQ(rows(), std::vector<std::string>{"2026-01-02|42|7|3600|600|" + stamp});
  EXPECT_EQ(news(), (std::vector<json>{full, room}));
  EXPECT_EQ(h.value("get_storage_status"), room);
  EXPECT_FALSE(h.state.DAILY_TOTALS_UNSAVED.load());
}

TEST_F(DailyTotalsTest, SignInLoadsTheUsersDaySignOutZeroes) {
  open_store();
  put_row("2026-01-02", "42", 7200, 900);
  put_row("2026-01-02", "0", 11, 1);

  EXPECT_EQ(h.value("is_logged_in"), false);
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  EXPECT_EQ(counters(), Counters(7200, 900));
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "2026-01-02");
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
    EXPECT_EQ(h.state.USER_STATE.copy()->userId, 0u);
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
    EXPECT_FALSE(h.state.USER_STATE.copy());
    EXPECT_EQ(counters(), Counters(0, 0));
    EXPECT_EQ(h.state.CURRENT_DATE.get(), "");
  }

  // Signed in without a user: flag set, nothing loaded.
  EXPECT_EQ(h.value("set_login_status", json{{"value", true}, {"user", nullptr}}), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "");
}

TEST_F(DailyTotalsTest, SignInBeforeTheStoreOpensStartsTheNewUserFromZero) {
  // The previous user's day, still in the counters.
  h.state.TODAY_TOTAL_SECONDS = 50;
  h.state.TODAY_BREAK_SECONDS = 5;
  h.state.CURRENT_DATE.set("2026-01-02");
  EXPECT_EQ(sign_in(42), nullptr);
  EXPECT_EQ(h.value("is_logged_in"), true);
  ASSERT_TRUE(h.state.USER_STATE.copy());
  EXPECT_EQ(h.state.USER_STATE.copy()->userId, 42u);
  EXPECT_EQ(counters(), Counters(0, 0));
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "");  // the next read retries

  auto refused = h.value("save_current_session_time", json{{"seconds", 60}, {"breakSeconds", 0}});
  EXPECT_EQ(refused, (json{{"failed", "Config error: DB pool not initialised — call db::init_db() at startup"}}));
  EXPECT_EQ(h.state.TODAY_TOTAL_SECONDS.load(), 60u);  // kept for the next save
}

TEST_F(DailyTotalsTest, TotalsLongerThanSinceYesterdayBeganAreRefused) {
  open_store();
  EXPECT_EQ(sign_in(42), nullptr);
  const std::uint64_t longest = 10 * 3600 + 24 * 3600;  // at 10:00
  const json too_long[] = {{{"seconds", longest + 1}, {"breakSeconds", 0}},
                           {{"seconds", 60}, {"breakSeconds", longest + 1}},
                           {{"seconds", std::numeric_limits<std::uint64_t>::max()}, {"breakSeconds", 0}}};
  for (const auto& args : too_long) {
    auto refused = h.value("save_current_session_time", args);
    ASSERT_TRUE(refused.contains("failed")) << args;
    EXPECT_TRUE(refused["failed"].get<std::string>().starts_with("Refused daily time of ")) << refused;
    EXPECT_EQ(counters(), Counters(0, 0));
  }
  EXPECT_TRUE(rows().empty());

  // The whole previous day still fits (it goes to that day's row).
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", longest}, {"breakSeconds", 0}}), nullptr);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(DailyTotalsTest, AFailedDayChangeReadChangesNothingAndIsRetried) {
  h.state.CURRENT_DATE.set("2026-01-01");
  h.state.TODAY_TOTAL_SECONDS = 100;
  h.state.TODAY_BREAK_SECONDS = 10;

  EXPECT_EQ(h.value("get_today_total_time"), 100);  // store not open yet
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "2026-01-01");

  open_store();
  put_row("2026-01-02", "", 40, 4);
  EXPECT_EQ(h.value("get_today_total_time"), 40);
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "2026-01-02");
  EXPECT_EQ(h.value("get_today_break_time_cmd"), 4);
}

TEST_F(DailyTotalsTest, FirstReadLoadsTodayEvenWithoutADateChange) {
  open_store();
  EXPECT_EQ(sign_in(42), nullptr);
  h.state.CURRENT_DATE.set("");  // as after a start-up load without a user
  put_row("2026-01-02", "42", 300, 0);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(h.value("get_today_total_time"), 300);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                "📅 Date changed to 2026-01-02 — loaded 300s total, 0s breaks for user 42"),
            std::string::npos);
}

TEST_F(DailyTotalsTest, YesterdaysTotalReportedAfterMidnightGoesToYesterdaysRow) {
  open_store();
  EXPECT_EQ(sign_in(42), nullptr);
  h.state.CURRENT_DATE.set("2026-01-01");

  h.clock.set_now(jan2(0, 0, 30));
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 28800}, {"breakSeconds", 1800}}), nullptr);
  h.clock.set_now(jan2(0, 5));
  EXPECT_EQ(h.value("save_current_session_time", json{{"seconds", 120}, {"breakSeconds", 0}}), nullptr);

  std::vector<std::string> days;
  for (const auto& row : rows()) days.push_back(row.substr(0, row.rfind('|')));
  EXPECT_EQ(days, (std::vector<std::string>{"2026-01-01|42|7|28800|1800", "2026-01-02|42|7|120|0"}));

  // Without a remembered day the total still lands on the calendar day before.
  h.state.CURRENT_DATE.set("");
  h.clock.set_now(jan2(0, 10));
  h.state.TODAY_TOTAL_SECONDS = 30000;
  ASSERT_TRUE(save_daily_totals(h.state));
  EXPECT_EQ(rows()[0].substr(0, 24), "2026-01-01|42|7|30000|0|");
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
  EXPECT_EQ(h.state.CURRENT_DATE.get(), "2026-01-02");
  // The program ends before the page saves a second of the new day.
  save_daily_totals_on_cleanup(h.state);

  std::vector<std::string> days;
  for (const auto& row : rows()) days.push_back(row.substr(0, row.rfind('|')));
  EXPECT_EQ(days, (std::vector<std::string>{"2026-01-01|42|7|7200|600", "2026-01-02|42|7|0|0"}));
  EXPECT_EQ(h.value("get_today_total_time"), 0);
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
