#include "tracking/tracking_fixture.hpp"

#include "core/store/break_store.hpp"

namespace velkorin::testing {
namespace {

using nlohmann::json;

class StatusNewsTest : public TrackingTest {
protected:
  // The news told since the last call.
  std::vector<json> news() {
    std::vector<json> told;
    const auto all = events_named("tracking-status-changed");
    for (auto i = seen_; i < all.size(); ++i) told.push_back(json::parse(all[i]));
    seen_ = all.size();
    return told;
  }
  static json told(const char* status, bool on_break) { return {{"on_break", on_break}, {"status", status}}; }
  // What the page reads when it hears the news.
  json read_back() {
    return told(value("get_tracking_status")["status"].get<std::string>().c_str(),
                value("get_break_status")["on_break"].get<bool>());
  }
  void break_starts() {
    ASSERT_EQ(value("start_break_tracking", {{"breakType", "Lunch"}, {"intendedDurationSeconds", 600}})["status"],
              "break_started");
  }

private:
  std::size_t seen_ = 0;
};

// Every change of the status the page shows is told once, by the time the
// command that made it answers, and what the page then reads matches it;
// a command that changes nothing tells nothing.
TEST_F(StatusNewsTest, EachChangeIsToldOnceAndMatchesWhatThePageReads) {
  state.user_state.set(user_42());
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<json> told;
  };
  const std::vector<Step> steps{
      {"start", [&] { start(); }, {told("active", false)}},
      {"a start while tracking", [&] { value("start_tracking_users_activity"); }, {}},
      {"pause", [&] { value("pause_tracking_users_activity"); }, {told("paused", false)}},
      {"pause again", [&] { value("pause_tracking_users_activity"); }, {}},
      {"resume", [&] { value("resume_tracking_users_activity"); }, {told("active", false)}},
      {"break", [&] { break_starts(); }, {told("paused", true)}},
      {"a second break",
       [&] {
         value("start_break_tracking", {{"breakType", "Tea"}, {"intendedDurationSeconds", 60}});
       },
       {}},
      {"break ends", [&] { value("end_break_tracking"); }, {told("active", false)}},
      {"stop", [&] { value("stop_tracking_users_activity"); }, {told("stopped", false)}},
      {"stop again", [&] { value("stop_tracking_users_activity"); }, {}},
      {"break while stopped", [&] { break_starts(); }, {told("stopped", true)}},
      {"its end", [&] { value("end_break_tracking"); }, {told("stopped", false)}},
      // The stop ends the break first: the page never hears of a stopped run on a break.
      {"start again", [&] { start(); }, {told("active", false)}},
      {"break before a stop", [&] { break_starts(); }, {told("paused", true)}},
      {"stop on a break", [&] { value("stop_tracking_users_activity"); }, {told("stopped", false)}},
      {"start, pause and stop",
       [&] {
         start();
         value("pause_tracking_users_activity");
         value("stop_tracking_users_activity");
       },
       {told("active", false), told("paused", false), told("stopped", false)}},
  };
  json last;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(news(), step.told);
    if (!step.told.empty()) last = step.told.back();
    EXPECT_EQ(read_back(), last) << "the page reads what it was told last";
    ASSERT_TRUE(eventually([&] {
      parts.clock.advance(10ms);
      return state.is_tracking || logger.live_runs() == 0;
    }));
  }
}

// A break left open by the last run and restored at start-up is told as
// well: the page that loads meanwhile shows the break.
TEST_F(StatusNewsTest, ABreakRestoredAtStartUpIsTold) {
  state.user_state.set(user_42());
  const auto now = std::chrono::floor<std::chrono::seconds>(parts.clock.now()).time_since_epoch().count();
  ActiveBreak row;
  row.id = "b";
  row.session_id = "s";
  row.break_type = "Lunch";
  row.start_time = now - 60;
  row.intended_duration_seconds = 600;
  ASSERT_TRUE(insert_break(parts.slot, row, "42", "7"));
  ASSERT_EQ(value("check_break_on_startup")["status"], "active");
  EXPECT_EQ(news(), std::vector<json>{told("stopped", true)});
  ASSERT_EQ(value("end_break_tracking")["status"], "break_ended");
  EXPECT_EQ(news(), std::vector<json>{told("stopped", false)});
}

}  // namespace
}  // namespace velkorin::testing
