#include "core/state/interval_id.hpp"
#include "core/platform/fake/fake_clock.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

using std::chrono::seconds;

TEST(IntervalId, SharedForSixtySecondsThenRenewed) {
  FakeClock clock;
  int made = 0;
  IntervalIdState ids(clock, [&] { return "id-" + std::to_string(++made); });

  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-1");  // first request always creates
  clock.advance(seconds(59));
  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-1");
  clock.advance(seconds(1));
  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-2");  // 60 s old
  EXPECT_EQ(ids.get_or_create_interval_id(true), "id-3");   // force always renews
  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-3");

  ids.set_current_interval_id("logger-id");
  clock.advance(seconds(30));
  EXPECT_EQ(ids.get_or_create_interval_id(false), "logger-id");

  ids.clear_current_interval_id();
  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-4");

  // A clock stepped backwards never yields a negative age.
  clock.advance(seconds(-3600));
  EXPECT_EQ(ids.get_or_create_interval_id(false), "id-4");
}

TEST(IntervalId, DefaultIdsAreLowerCaseVersion4) {
  auto id = random_uuid_v4();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos);
  EXPECT_NE(id, random_uuid_v4());
}

}  // namespace
}  // namespace velkorin
