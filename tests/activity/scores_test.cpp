#include "core/activity/scores.hpp"
#include "core/activity/unusual_patterns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velkorin {
namespace {

using Names = std::vector<std::string>;

// Scores are compared exactly: stored values and the summaries built on them
// depend on the last bits.
TEST(Scores, ExactValuesForTypicalIntervals) {
  const struct {
    const char* type;
    std::uint64_t keystrokes, clicks;
    std::uint32_t switches;
    std::uint64_t duration, active;
    double focus, productivity, distraction;
  } cases[] = {
      {"productive", 120, 25, 3, 60, 60, 1.0, 0.9, 0.4},
      {"distracting", 0, 0, 0, 60, 0, 0.09999999999999998, 0.09999999999999999, 0.8},
      {"neutral", 0, 0, 12, 60, 60, 0.0, 0.2, 0.8},
      {"distracting", 0, 0, 12, 60, 60, 0.0, 0.05, 1.0},
      {"break", 0, 0, 11, 60, 0, 0.0, 0.15, 0.8999999999999999},
      {"neutral", 300, 0, 0, 60, 60, 0.7999999999999999, 0.6, 0.3},  // 0.5 + 0.2 + 0.1 in double
      {"neutral", 0, 0, 3, 0, 0, 0.5, 0.45, 0.3},                    // zero-length interval: no switch rate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const double focus = calculate_focus_score(c.type, c.keystrokes, c.clicks, c.switches);
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(calculate_productivity_score(focus, c.type, c.active), c.productivity);
    EXPECT_EQ(calculate_distraction_level(c.type, c.switches, c.duration), c.distraction);
  }
}

TEST(Scores, LongActiveTimeRaisesProductivityAboveEachThreshold) {
  EXPECT_EQ(calculate_productivity_score(0.5, "neutral", 1800), 0.45);
  EXPECT_EQ(calculate_productivity_score(0.5, "neutral", 1801), 0.55);
  EXPECT_EQ(calculate_productivity_score(0.5, "neutral", 3601), 0.65);
  EXPECT_EQ(calculate_productivity_score(1.0, "productive", 3601), 1.0);
}

TEST(UnusualPatterns, RulesOnOneIntervalInOrder) {
  const struct {
    std::uint64_t keys, clicks, moves;
    Names expected;
  } cases[] = {
      {250, 0, 0, {"long_period_keyboard_no_mouse", "intensive_typing"}},
      {0, 60, 5, {"high_clicks_relative_to_moves", "long_period_clicks_no_moves"}},
      {0, 31, 0, {}},
      {80, 15, 200, {"balanced_activity"}},
      {600, 250, 1000, {"unusually_high_clicks", "unusually_high_keystrokes", "balanced_activity"}},
      {0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    AnomalyHistory fresh;
    EXPECT_EQ(detect_unusual_patterns(fresh, c.keys, c.clicks, c.moves), c.expected)
        << c.keys << "/" << c.clicks << "/" << c.moves;
  }
}

TEST(UnusualPatterns, ConsistencyNeedsThreeCloseSamplesAboveTen) {
  const struct {
    std::vector<std::uint64_t> clicks;
    bool consistent;
  } cases[] = {
      {{20, 22, 21}, true},
      {{20, 23, 22}, false},  // first pair 14 % apart
      {{8, 8, 8}, false},     // nothing above 10
      {{100, 20, 22, 21}, true},
      {{20, 22, 50, 21, 22}, false},
      {{20, 21, 20, 100, 200, 300, 400}, false},  // only the last five samples count
  };
  for (const auto& c : cases) {
    AnomalyHistory history;
    Names last;
    for (auto clicks : c.clicks) last = detect_unusual_patterns(history, 0, clicks, 1000);
    const bool found = std::find(last.begin(), last.end(), "unusually_consistent_clicks") != last.end();
    EXPECT_EQ(found, c.consistent) << ::testing::PrintToString(c.clicks);
  }
}

TEST(UnusualPatterns, FirstTwoIntervalsNeverConsistentAndHistoryKeepsTen) {
  AnomalyHistory history;
  EXPECT_EQ(detect_unusual_patterns(history, 100, 40, 40), Names{"balanced_activity"});
  EXPECT_EQ(detect_unusual_patterns(history, 100, 40, 40), Names{"balanced_activity"});
  EXPECT_EQ(detect_unusual_patterns(history, 100, 40, 40),
            (Names{"unusually_consistent_clicks", "unusually_consistent_keystrokes", "unusually_consistent_moves",
                   "balanced_activity"}));
  for (int i = 0; i < 20; ++i) detect_unusual_patterns(history, i, 0, 0);
  const auto samples = history.samples();
  ASSERT_EQ(samples.size(), AnomalyHistory::kCapacity);
  EXPECT_EQ(samples.front().keystrokes, 10u);
  EXPECT_EQ(samples.back().keystrokes, 19u);
}

}  // namespace
}  // namespace velkorin
