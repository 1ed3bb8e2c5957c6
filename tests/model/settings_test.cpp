#include "core/model/settings.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

TEST(SettingsJson, DefaultSettingsAreWrittenWithNineKeysInOrder) {
  EXPECT_EQ(serialize_settings(Settings{}),
            R"({"screenshot_frequency":0,"blur_screenshot":false,"call_timeout":false,"timeout":0,)"
            R"("shift_length":480,"video_recording_enabled":false,"organization_video_recording_enabled":false,)"
            R"("video_recording_chunk_size":"FIVE_MIN","video_recording_chunk_minutes":5})");
}

}  // namespace
}  // namespace velkorin
