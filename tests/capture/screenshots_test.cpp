#include "capture/capture_fixture.hpp"

#include "core/capture/blur.hpp"
#include "core/capture/screenshots.hpp"
#include "core/platform/files.hpp"

#include <nlohmann/json.hpp>

#include <thread>

namespace velkorin::testing {
namespace {

using capture::Screenshots;

class ScreenshotTest : public CaptureTest {
protected:
  ScreenshotTest() {
    parts.state.tracking_session_counter = 3;
    parts.state.current_interval_id.set_current_interval_id("iv");
  }
  std::vector<nlohmann::json> captured_events() const {
    std::vector<nlohmann::json> out;
    for (const auto& e : parts.app.events())
      if (e.name == "screenshot-captured") out.push_back(nlohmann::json::parse(e.payload_json));
    return out;
  }
  Screenshots shots{services()};
};

TEST_F(ScreenshotTest, TwoDisplaysGiveTwoWebpFilesQueuedAndAnnounced) {
  screens.add_screen({.id = 11, .x = 0, .y = 0, .width = 64, .height = 48, .primary = true}, checkerboard(64, 48));
  screens.add_screen({.id = 12, .x = 64, .y = 0, .width = 40, .height = 30, .primary = false}, checkerboard(40, 30));

  shots.screenshot_task(parts.app, false);

  const auto events = captured_events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(events[0].size(), 2u);
  const auto first = events[0][0].get<std::string>();
  EXPECT_EQ(parts.state.last_screenshot_path.get(), first);
  const auto folder = generated() / "screenshots" / "7" / "42" / "2026-03-02";
  std::map<int, std::pair<int, int>> sizes;  // display number -> decoded size
  for (const auto& path : events[0]) {
    const std::filesystem::path file = path.get<std::string>();
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_TRUE(file.filename().string().starts_with("7_42_3_iv_20260302_090000_office-writer-_64__"))
        << file.filename();
    auto decoded = decode_webp(read_file(file).value());
    ASSERT_TRUE(decoded) << file;
    sizes[file.stem().string().back() - '0'] = {decoded->width, decoded->height};
  }
  EXPECT_EQ(sizes, (std::map<int, std::pair<int, int>>{{1, {64, 48}}, {2, {40, 30}}}));

  const auto queued = queue->entries();
  ASSERT_EQ(queued.size(), 2u);
  const auto& entry = queued[0];
  EXPECT_EQ(entry.file_path, first);
  EXPECT_EQ(entry.file_type, UploadFileType::Screenshot);
  EXPECT_EQ(entry.retry_count, 0u);
  ASSERT_TRUE(entry.metadata);
  EXPECT_EQ(entry.metadata->description, "Screenshot - Office Writer (64) - Report.odt - Writer");
  EXPECT_EQ(entry.metadata->tags, (std::vector<std::string>{"screenshot", "desktop", "office_writer_(64)"}));
  EXPECT_EQ(entry.metadata->app_name, "Office Writer (64)");
  EXPECT_EQ(entry.metadata->structured_filename, "7/42/2026-03-02/" + std::filesystem::path(first).filename().string());
}

TEST_F(ScreenshotTest, AFailingDisplayLeavesTheOthersAndNoDisplayOrUserSavesNothing) {
  screens.add_screen({.id = 11, .width = 32, .height = 32, .primary = true}, checkerboard(32, 32));
  screens.add_screen({.id = 12, .x = 32, .width = 32, .height = 32}, checkerboard(32, 32));
  screens.fail_screen(11);  // unplugged between enumeration and capture
  log::Capture captured;
  EXPECT_EQ(shots.capture_and_queue_screenshots(false).size(), 1u);
  EXPECT_NE(captured.text(log::Stream::Err).find("Failed to capture screenshot for display 11: Display 11 is gone"),
            std::string::npos);

  screens.fail_enumeration(true);
  parts.state.last_screenshot_path.set(std::nullopt);
  shots.screenshot_task(parts.app, false);
  EXPECT_EQ(captured_events().back(), nlohmann::json::array());
  EXPECT_EQ(parts.state.last_screenshot_path.get(), std::nullopt);

  screens.fail_enumeration(false);
  parts.state.user_state.clear();
  EXPECT_TRUE(shots.capture_and_queue_screenshots(false).empty());
  EXPECT_NE(captured.text(log::Stream::Err).find("❌ No user logged in - cannot capture screenshot"), std::string::npos);
  EXPECT_EQ(queue->size(), 1u);
}

TEST_F(ScreenshotTest, BlurLowersVarianceAndOnlyTheBlurredPictureIsSaved) {
  auto picture = checkerboard(96, 64);
  const double before = green_variance(picture.pixels.data(), 96 * 64);
  capture::Blur{}(picture);
  EXPECT_LT(green_variance(picture.pixels.data(), 96 * 64), before / 20);

  screens.add_screen({.id = 1, .width = 96, .height = 64, .primary = true}, checkerboard(96, 64));
  const auto saved = shots.capture_and_queue_screenshots(true);
  ASSERT_EQ(saved.size(), 1u);
  auto decoded = decode_webp(read_file(saved[0]).value());
  ASSERT_TRUE(decoded);
  EXPECT_LT(green_variance(decoded->bgra.data(), 96 * 64), before / 20);
}

// One pass per period of unpaused tracking, the first one period after the
// loop began; a pause takes nothing and the pass after it comes as it ends.
// Between passes the loop sleeps through: it is not woken every second.
TEST_F(ScreenshotTest, ScheduleRunsOnVirtualTime) {
  screens.add_screen({.id = 1, .width = 16, .height = 16, .primary = true}, checkerboard(16, 16));
  parts.state.is_tracking = true;
  Settings settings;
  settings.screenshot_frequency = 1;
  std::jthread loop([&](std::stop_token stop) { shots.screenshot_loop(parts.app, settings, 2, stop); });
  const auto t0 = parts.clock.steady_now();
  // Asleep towards a deadline still ahead, not woken early, and its pass, if
  // it started one, has ended.
  const auto parked = [&] {
    return eventually([&] {
      return parts.clock.sleepers() == 1 && parts.clock.next_deadline() &&
             captured_events().size() == shots.passes_started();
    });
  };
  std::vector<std::chrono::seconds> passes;
  const auto note_pass = [&](std::uint64_t before) {
    if (shots.passes_started() > before)
      passes.push_back(std::chrono::duration_cast<std::chrono::seconds>(parts.clock.steady_now() - t0));
  };
  const auto run_until = [&](std::chrono::seconds until) {
    while (parts.clock.steady_now() - t0 < until) {
      const auto before = shots.passes_started();
      parts.clock.advance(1s);
      ASSERT_TRUE(parked());
      note_pass(before);
    }
  };
  ASSERT_TRUE(parked());
  auto sleeps = parts.clock.sleeps_begun();
  run_until(130s);
  EXPECT_EQ(parts.clock.sleeps_begun() - sleeps, 3u) << "the first second, then one sleep per pass";
  set_paused(parts.state, true);
  ASSERT_TRUE(parked());
  sleeps = parts.clock.sleeps_begun();
  run_until(400s);
  EXPECT_EQ(parts.clock.sleeps_begun() - sleeps, 4u) << "paused, the loop looks once a period, not every second";
  const auto before = shots.passes_started();
  set_paused(parts.state, false);
  ASSERT_TRUE(parked());
  note_pass(before);
  run_until(405s);
  loop.request_stop();
  loop.join();
  EXPECT_EQ(passes, (std::vector<std::chrono::seconds>{61s, 121s, 400s}));
}

}  // namespace
}  // namespace velkorin::testing
