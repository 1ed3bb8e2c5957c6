#include "core/logger/session_insights.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/commands/logger_commands.hpp"
#include "core/runtime/worker_pool.hpp"
#include "support/logger_fixture.hpp"
#include "support/sample_records.hpp"

#include <future>

namespace velkorin::testing {
namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

ActivityInterval scored(double focus, double productivity, std::uint64_t active = 60, std::string type = "productive") {
  ActivityInterval i = sample_interval();
  i.focus_score = focus;
  i.productivity_score = productivity;
  i.active_duration = active;
  i.activity_type = std::move(type);
  i.unusual_patterns = {};
  return i;
}

class SessionInsightsTest : public LoggerTest {
protected:
  void keep(const std::vector<ActivityInterval>& intervals) {
    state.logger.recent_intervals.clear();
    for (const auto& i : intervals) state.logger.recent_intervals.append(i);
  }
  json stats() { return json::parse(get_session_stats(state)); }
};

TEST_F(SessionInsightsTest, WithNothingInMemoryStatsAreZeroAndInsightsFixed) {
  state.logger.current_session_id.set("");
  EXPECT_EQ(get_session_stats(state),
            "{\"average_focus_score\":0.0,\"average_productivity_score\":0.0,\"current_session_id\":\"\","
            "\"focus_rating\":\"Poor\",\"intervals_in_memory\":0,\"last_activity\":0,\"productivity_rating\":\"Low\","
            "\"recent_intervals\":[],\"session_duration\":1772442000,\"total_active_time\":0,\"total_idle_time\":0}");
  EXPECT_EQ(get_productivity_insights(state),
            json::parse(R"({"insights":["No activity data available yet"],"recommendations":
                ["Start working to generate insights"],"warnings":[],"metrics":{}})"));
}

TEST_F(SessionInsightsTest, StatsSumTheSnapshotAndRateStrictlyAboveEachThreshold) {
  const struct {
    double focus, productivity;
    const char *focus_rating, *productivity_rating;
  } cases[] = {
      {0.71, 0.71, "Excellent", "High"},
      {0.7, 0.7, "Good", "Medium"},
      {0.5, 0.41, "Fair", "Medium"},
      {0.3, 0.4, "Poor", "Low"},
  };
  for (const auto& c : cases) {
    keep({scored(c.focus, c.productivity, 40), scored(c.focus, c.productivity, 20)});
    const auto s = stats();
    EXPECT_EQ(s["focus_rating"], c.focus_rating) << c.focus;
    EXPECT_EQ(s["productivity_rating"], c.productivity_rating) << c.productivity;
    EXPECT_EQ(s["total_active_time"], 60);
    EXPECT_EQ(s["total_idle_time"], 20);
    EXPECT_EQ(s["intervals_in_memory"], 2);
  }
  // The intervals keep their own record form inside the object.
  const auto text = get_session_stats(state);
  EXPECT_NE(text.find("\"recent_intervals\":[" + serialize_activity_interval(scored(0.3, 0.4, 40)) + ","),
            std::string::npos);
}

TEST_F(SessionInsightsTest, InsightsFollowFocusRatioPatternsAndDeepWork) {
  auto with_patterns = [](std::vector<std::string> patterns) {
    auto i = scored(0.9, 0.9);
    i.unusual_patterns = std::move(patterns);
    return i;
  };
  const std::vector<ActivityInterval> deep(4, scored(0.9, 0.9, 901));
  const struct {
    const char* name;
    std::vector<ActivityInterval> intervals;
    Texts insights, recommendations, warnings;
  } cases[] = {
      {"focus of exactly 0.8",
       {scored(0.8, 0.5)},
       {"Good focus with some room for improvement", "High productivity ratio - excellent work session"},
       {"Try to create longer uninterrupted work blocks for deep focus"},
       {}},
      {"moderate focus, no active time",
       {scored(0.5, 0.5, 0)},
       {"Moderate focus - consider reducing distractions"},
       {"Try the Pomodoro technique to improve focus",
        "Review your task priorities and eliminate non-essential activities",
        "Try to create longer uninterrupted work blocks for deep focus"},
       {"Low productivity ratio detected"}},
      {"low focus, ratio a half",
       {scored(0.2, 0.5, 30), scored(0.2, 0.5, 30, "neutral")},
       {},
       {"Consider blocking distracting websites and applications", "Try to focus more on productive activities",
        "Try to create longer uninterrupted work blocks for deep focus"},
       {"Low focus detected - high distraction levels"}},
      {"balanced patterns only",
       {with_patterns({"balanced_activity", "intensive_typing"})},
       {"Excellent focus maintained throughout the session", "High productivity ratio - excellent work session",
        "Detected 2 activity patterns total (0 potentially suspicious)"},
       {"Try to create longer uninterrupted work blocks for deep focus"},
       {}},
      {"suspicious patterns only",
       {with_patterns({"unusually_high_clicks", "clicks_relative_to_keys", "long_period_no_input"})},
       {"Excellent focus maintained throughout the session", "High productivity ratio - excellent work session"},
       {"Try to create longer uninterrupted work blocks for deep focus"},
       {"Detected 3 suspicious activity patterns that may indicate automation"}},
      {"four deep-work intervals",
       deep,
       {"Excellent focus maintained throughout the session", "High productivity ratio - excellent work session",
        "Multiple deep work sessions detected - excellent concentration"},
       {},
       {}},
      {"three deep-work intervals",
       {deep.begin(), deep.end() - 1},
       {"Excellent focus maintained throughout the session", "High productivity ratio - excellent work session"},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = generate_productivity_insights(c.intervals);
    EXPECT_EQ(result["insights"].get<Texts>(), c.insights);
    EXPECT_EQ(result["recommendations"].get<Texts>(), c.recommendations);
    EXPECT_EQ(result["warnings"].get<Texts>(), c.warnings);
  }
}

TEST_F(SessionInsightsTest, MetricsRankTheTopFiveApplications) {
  std::vector<ActivityInterval> intervals;
  for (int k = 1; k <= 7; ++k) {
    auto i = scored(0.5, 0.5, static_cast<std::uint64_t>(k * 10), k % 2 ? "productive" : "neutral");
    i.application_name = "app" + std::to_string(k);
    i.unusual_patterns = k == 1 ? Texts{"unusually_high_clicks", "balanced_activity"} : Texts{};
    intervals.push_back(i);
  }
  const auto metrics = generate_productivity_insights(intervals)["metrics"];
  EXPECT_EQ(metrics, json::parse(R"({
      "average_focus_score": 0.5, "average_productivity_score": 0.5, "deep_work_sessions": 0,
      "intervals_analyzed": 7, "productive_time": 160, "productivity_ratio": 0.5714285714285714,
      "suspicious_patterns": 1, "total_active_time": 280, "unusual_patterns": 2,
      "top_applications": [["app7", 70], ["app6", 60], ["app5", 50], ["app4", 40], ["app3", 30]]})"));
}

// The five commands answer through the command layer.
TEST_F(SessionInsightsTest, LoggerCommandsAnswerThroughTheDispatcher) {
  commands::CommandRegistry registry;
  commands::attach_logger_commands(registry, logger);
  WorkerPool pool;
  commands::Dispatcher dispatcher(registry, state, parts.app, pool);
  const auto call = [&](std::string name, json args = json::object()) {
    std::promise<commands::Reply> reply;
    dispatcher.handle_page_call({std::move(name), std::move(args), "main",
                                 commands::ReplyChannel([&](commands::Reply r) { reply.set_value(std::move(r)); })});
    return reply.get_future().get();
  };

  auto started = call("start_new_session", {{"userId", "42"}});
  ASSERT_TRUE(started.ok) << started.json;
  const auto session = json::parse(started.json).get<std::string>();
  EXPECT_EQ(session, get_current_session_id(state));
  EXPECT_EQ(call("get_recent_intervals").json, "[]");
  EXPECT_EQ(json::parse(call("get_session_stats").json)["current_session_id"], session);
  EXPECT_EQ(json::parse(call("get_productivity_insights").json)["insights"],
            json::array({"No activity data available yet"}));
  auto ended = call("end_current_session");
  ASSERT_TRUE(ended.ok) << ended.json;
  EXPECT_TRUE(ended.json.starts_with("{\"session_id\":\"" + session + "\",\"user_id\":null,")) << ended.json;
}

}  // namespace
}  // namespace velkorin::testing
