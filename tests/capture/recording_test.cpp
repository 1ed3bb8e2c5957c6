#include "capture/capture_fixture.hpp"

#include "core/capture/recording.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

namespace velkorin::testing {
namespace {

using nlohmann::json;

// The recorder on virtual time: one frame every 10 s, so a 300 s chunk
// holds 30 frames. Time moves a frame at a time, each step once the recorder
// has parked again.
class RecordingTest : public CaptureTest {
protected:
  RecordingTest() {
    parts.state.TRACKING_SESSION_COUNTER = 5;
    screens.add_screen({.id = 21, .width = 64, .height = 36, .primary = true}, checkerboard(64, 36));
    screens.add_screen({.id = 22, .x = 64, .width = 64, .height = 36}, checkerboard(64, 36));
  }
  ~RecordingTest() override { stop(); }

  void start() {
    parts.state.RECORDING_ACTIVE = true;
    const auto sleeps = parts.clock.sleeps_begun();
    recording.start_screen_recording(false);
    ASSERT_TRUE(eventually([&] { return parts.clock.sleeps_begun() > sleeps && parts.clock.sleepers() == 1; }));
  }
  void run_for(std::chrono::seconds span) {
    for (auto s = 0s; s < span; s += 10s) {
      const auto sleeps = parts.clock.sleeps_begun();
      parts.clock.advance(10s);
      ASSERT_TRUE(eventually([&] { return parts.clock.sleeps_begun() > sleeps && parts.clock.sleepers() == 1; }))
          << s.count();
    }
  }
  // As the stop command does.
  void stop() {
    if (!parts.state.RECORDING_ACTIVE.exchange(false)) return;
    parts.state.RECORDING_RUNNING = false;
    recording.stop_current_chunk();
    ASSERT_TRUE(eventually([&] {
      parts.clock.advance(10s);
      return parts.clock.sleepers() == 0;
    }));
  }
  // The chunks' metadata, oldest first.
  std::vector<json> chunks() {
    std::vector<json> out;
    const auto folder = generated() / "recordings" / "2026-03-02";
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
      if (f.path().string().ends_with("_metadata.json")) files.push_back(f.path());
    std::ranges::sort(files);
    for (const auto& f : files) out.push_back(json::parse(read_file(f).value()));
    return out;
  }

  capture::Recording recording{services(), {.frame_interval = 10s, .chunk_length = 300s}};
};

TEST_F(RecordingTest, ChunksRotateEveryFiveMinutesAndTheLastClosesAtTheStop) {
  start();
  run_for(720s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 3; }));

  const auto meta = chunks();
  ASSERT_EQ(meta.size(), 3u);
  EXPECT_EQ(meta[0]["chunk_info"], (json{{"chunk_completed", true}, {"chunk_duration_minutes", 5}}));
  EXPECT_EQ(meta[1]["chunk_info"]["chunk_completed"], true);
  EXPECT_EQ(meta[2]["chunk_info"]["chunk_completed"], false);
  EXPECT_EQ(meta[0]["frame_count"], 30);
  EXPECT_EQ(meta[0]["screens"], json::array({21})) << "only the primary display";
  EXPECT_EQ(meta[0]["start_time"], "2026-03-02T09:00:00+00:00");
  EXPECT_EQ(meta[0]["resolution"], "1280x720");
  EXPECT_EQ(meta[2]["frame_count"], 13);
  for (const auto& m : meta) {
    const auto video = read_file(m["video_file"].get<std::string>());
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->starts_with(std::string("\0\0\0\1", 4))) << "an Annex B stream";
  }

  const auto queued = queue->entries();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[0].file_type, UploadFileType::Recording);
  EXPECT_EQ(queued[0].file_path, meta[0]["video_file"]);
  EXPECT_EQ(queued[0].metadata->description, "Screen recording - Session 5");
  EXPECT_EQ(queued[0].metadata->tags, (std::vector<std::string>{"recording", "video", "desktop", "session_5"}));
  EXPECT_EQ(queued[0].metadata->structured_filename, "7/42/2026-03-02/7_42_5_20260302_090500_1_recording.h264");
}

// As the pause and resume commands do: the chunk under way is closed and
// queued at once, and the next one starts on resume.
TEST_F(RecordingTest, APauseClosesAndQueuesTheChunkAndResumeStartsANewOne) {
  start();
  run_for(100s);
  parts.state.RECORDING_PAUSED = true;
  recording.stop_current_chunk();
  run_for(60s);
  EXPECT_EQ(queue->size(), 1u);
  parts.state.RECORDING_PAUSED = false;
  run_for(50s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 2; }));

  const auto meta = chunks();
  ASSERT_EQ(meta.size(), 2u);
  EXPECT_EQ(meta[0]["chunk_info"]["chunk_completed"], false);
  EXPECT_EQ(meta[0]["frame_count"], 11);
  EXPECT_EQ(meta[1]["frame_count"], 5);
}

// Two chunks begun in one second (a stop and a start within it; here the
// clock is set back to the first chunk's second) get files of their own: the
// first, already queued, is never appended to, and each is queued once under
// its own name. A file left at a chunk's name (an earlier run's) is skipped.
TEST_F(RecordingTest, ChunksBegunInOneSecondGetFilesOfTheirOwn) {
  const auto begin = parts.clock.now();
  start();
  run_for(30s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 1; }));
  const auto first = queue->entries()[0];
  const auto first_bytes = read_file(first.file_path).value();

  parts.clock.set_now(begin);
  start();
  run_for(20s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 2; }));
  const auto second = queue->entries()[1];
  const auto folder = generated() / "recordings" / "2026-03-02";
  EXPECT_EQ(first.file_path, (folder / "recording_chunk_09-00-00_1.h264").string());
  EXPECT_EQ(second.file_path, (folder / "recording_chunk_09-00-00_2.h264").string());
  EXPECT_EQ(read_file(first.file_path).value(), first_bytes) << "the queued chunk was appended to";
  EXPECT_NE(first.metadata->structured_filename, second.metadata->structured_filename);
  const auto meta = chunks();
  ASSERT_EQ(meta.size(), 2u);
  EXPECT_EQ(meta[1]["video_file"], second.file_path);
  EXPECT_EQ(meta[1]["frame_count"], 3);
}

// Chunks are the user's alone from the start, whatever the umask; a
// recordings folder that is a link is never written through: the chunk is
// reported and nothing is queued.
TEST_F(RecordingTest, ChunksAreTheUsersAloneAndNeverWrittenThroughALink) {
  const mode_t old_umask = ::umask(0);
  const auto mode_of = [](const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  start();
  run_for(20s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 1; }));
  const auto folder = generated() / "recordings" / "2026-03-02";
  for (const auto& path : {generated(), generated() / "recordings", folder}) EXPECT_EQ(mode_of(path), 0700u) << path;
  EXPECT_EQ(mode_of(folder / "recording_chunk_09-00-00_1.h264"), 0600u);
  EXPECT_EQ(mode_of(folder / "recording_chunk_09-00-00_1_metadata.json"), 0600u);

  TempDir elsewhere;
  for (const std::filesystem::path linked : {"recordings", "recordings/2026-03-02"}) {
    std::filesystem::remove_all(generated() / "recordings");
    std::filesystem::create_directories((generated() / linked).parent_path());
    std::filesystem::create_directory_symlink(elsewhere.path(), generated() / linked);
    log::Capture captured;
    start();
    run_for(30s);
    stop();
    ASSERT_TRUE(eventually([&] {
      return captured.text(log::Stream::Err).find("❌ Recording file not found") != std::string::npos;
    })) << linked;
    const auto errors = captured.text(log::Stream::Err);
    EXPECT_NE(errors.find("❌ Failed to write recording chunk"), std::string::npos) << errors;
    EXPECT_NE(errors.find("is a symbolic link, not a folder"), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << linked;
    EXPECT_EQ(queue->size(), 1u) << linked;
  }
  ::umask(old_umask);
}

// The controller starts one recorder per run and announces it; a second
// controller while one records starts nothing.
TEST_F(RecordingTest, TheControllerStartsTheRecorderOnce) {
  parts.state.IS_TRACKING = true;
  parts.state.RECORDING_ACTIVE = true;
  {
    std::jthread second([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 1, stop); });
    ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  }
  EXPECT_TRUE(parts.app.events().empty());
  EXPECT_FALSE(parts.state.RECORDING_RUNNING.load());

  parts.state.RECORDING_ACTIVE = false;
  log::Capture log_lines;
  std::jthread controller([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 2, stop); });
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  parts.clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return parts.state.RECORDING_RUNNING.load(); }));
  parts.state.IS_TRACKING = false;
  ASSERT_TRUE(eventually([&] {
    parts.clock.advance(1s);
    return !parts.state.RECORDING_ACTIVE.load() && parts.clock.sleepers() == 0;
  }));
  controller.join();
  EXPECT_EQ(log_lines.text(log::Stream::Out).find("Screen recording paused"), std::string::npos)
      << "never paused, never said to be";
  ASSERT_EQ(parts.app.events().size(), 1u);
  EXPECT_EQ(parts.app.events()[0].name, "screen-recording-started");
  EXPECT_EQ(parts.app.events()[0].payload_json, "true");
}

// The controller looks at the pause every second: a pause of many seconds is said once, and so is its end.
TEST_F(RecordingTest, APauseIsSaidOnceHoweverLongItLasts) {
  parts.state.IS_TRACKING = true;
  log::Capture captured;
  std::jthread controller([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 3, stop); });
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  parts.clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return parts.state.RECORDING_RUNNING.load(); }));
  const auto seconds = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
      parts.clock.advance(1s);
    }
  };
  parts.state.IS_PAUSED = true;
  seconds(5);
  ASSERT_TRUE(eventually([&] { return parts.state.RECORDING_PAUSED.load(); }));
  parts.state.IS_PAUSED = false;
  seconds(5);
  ASSERT_TRUE(eventually([&] { return !parts.state.RECORDING_PAUSED.load(); }));
  parts.state.IS_TRACKING = false;
  ASSERT_TRUE(eventually([&] {
    parts.clock.advance(1s);
    return parts.clock.sleepers() == 0;
  }));
  controller.join();
  const auto lines = captured.lines(log::Stream::Out);
  EXPECT_EQ(std::ranges::count(lines, "⏸️ Screen recording paused"), 1);
  EXPECT_EQ(std::ranges::count(lines, "▶️ Screen recording resumed"), 1);
}

}  // namespace
}  // namespace velkorin::testing
