#include "capture/capture_fixture.hpp"

#include "core/capture/h264_encoder.hpp"
#include "core/capture/image_pipeline.hpp"
#include "core/capture/recording.hpp"
#include "core/capture/unfinished_chunks.hpp"
#include "core/capture/upload_processor.hpp"
#include "core/platform/files.hpp"
#include "standin/standin.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <regex>
#include <thread>

namespace velkorin::testing {
namespace {

using nlohmann::json;

// An H.264 stream of `frames` frames, as a chunk file holds it.
std::string encoded_frames(std::uint32_t frames) {
  auto encoder = capture::H264Encoder::create(capture::kVideoWidth, capture::kVideoHeight).value();
  capture::I420Frame frame;
  capture::to_i420(capture::scale(checkerboard(64, 36), capture::kVideoWidth, capture::kVideoHeight), frame);
  std::string out;
  for (std::uint32_t i = 0; i < frames; ++i) EXPECT_TRUE(encoder.encode(frame, i * 33, out));
  return out;
}

// Every frame counts once however the stream is cut into reads, and a stream
// cut inside a frame counts the frames begun.
TEST(FrameCounter, CountsTheFramesOfAStreamReadInAnyPieces) {
  const auto stream = encoded_frames(12);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, stream.size()}) {
    capture::FrameCounter counter;
    for (std::size_t at = 0; at < stream.size(); at += piece) counter.feed(std::string_view(stream).substr(at, piece));
    EXPECT_EQ(counter.frames(), 12u) << piece;
  }
  capture::FrameCounter torn;
  torn.feed(std::string_view(stream).substr(0, stream.size() - 10));
  EXPECT_EQ(torn.frames(), 12u);
  capture::FrameCounter garbage;
  garbage.feed("not a video at all, \x01\x02 only text");
  EXPECT_EQ(garbage.frames(), 0u);
}

// The recorder on virtual time: one frame every 10 s, so a 300 s chunk
// holds 30 frames. Time moves a frame at a time, each step once the recorder
// has parked again.
class RecordingTest : public CaptureTest {
protected:
  RecordingTest() {
    parts.state.tracking_session_counter = 5;
    screens.add_screen({.id = 21, .width = 64, .height = 36, .primary = true}, checkerboard(64, 36));
    screens.add_screen({.id = 22, .x = 64, .width = 64, .height = 36}, checkerboard(64, 36));
  }
  ~RecordingTest() override { stop(); }

  void start() {
    parts.state.recording_active = true;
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
    if (!parts.state.recording_active.exchange(false)) return;
    parts.state.recording_running = false;
    recording.stop_current_chunk();
    ASSERT_TRUE(eventually([&] {
      parts.clock.advance(10s);
      return parts.clock.sleepers() == 0;
    }));
  }
  // The chunks' metadata, oldest first.
  std::vector<json> chunks() {
    std::vector<json> out;
    const auto folder = recordings() / "2026-03-02";
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
      if (f.path().string().ends_with("_metadata.json")) files.push_back(f.path());
    std::ranges::sort(files);
    for (const auto& f : files) out.push_back(json::parse(read_file(f).value()));
    return out;
  }

  // A user's recordings folder (user 42 is signed in).
  std::filesystem::path recordings(const std::string& user = "42") const {
    return generated() / "recordings" / "7" / user;
  }

  capture::Recording recording{services(), {.frame_interval = 10s, .chunk_length = 300s}};
};

User user_43() {
  User u = user_42();
  u.id = "43";
  u.userId = 43;
  return u;
}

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
  EXPECT_EQ(queued[0].metadata->structured_filename, "7/42/2026-03-02/7_42_5_20260302_090500_recording.h264");
}

// As the pause and resume commands do: the chunk under way is closed and
// queued at once, and the next one starts on resume.
TEST_F(RecordingTest, APauseClosesAndQueuesTheChunkAndResumeStartsANewOne) {
  start();
  run_for(100s);
  parts.state.recording_paused = true;
  recording.stop_current_chunk();
  run_for(60s);
  EXPECT_EQ(queue->size(), 1u);
  parts.state.recording_paused = false;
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
  const auto folder = recordings() / "2026-03-02";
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
  const auto folder = recordings() / "2026-03-02";
  for (const auto& path : {generated(), generated() / "recordings", recordings().parent_path(), recordings(), folder})
    EXPECT_EQ(mode_of(path), 0700u) << path;
  EXPECT_EQ(mode_of(folder / "recording_chunk_09-00-00_1.h264"), 0600u);
  EXPECT_EQ(mode_of(folder / "recording_chunk_09-00-00_1_metadata.json"), 0600u);

  TempDir elsewhere;
  for (const std::filesystem::path linked : {"recordings", "recordings/7/42", "recordings/7/42/2026-03-02"}) {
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

// What a kill takes from the chunk under way is at most its last ten seconds:
// the frames before are in its file already.
TEST_F(RecordingTest, AChunkUnderWayIsOnDiskButForItsLastSeconds) {
  start();
  run_for(100s);
  const auto video = recordings() / "2026-03-02" / "recording_chunk_09-00-00_1.h264";
  capture::FrameCounter counter;
  counter.feed(read_file(video).value());
  EXPECT_GE(counter.frames(), 9u);
  stop();
}

// A killed run leaves its chunk under way without metadata. The next
// recorder finishes it from its file and queues it, under the user whose
// folder it lies in, before its own first chunk; a file that is no video is
// removed; a finished chunk, a chunk already queued and a file that is no
// chunk's are left as they are, and so is an earlier version's chunk, which
// names no user. Chunks queued in one second of one session and user get a
// counter from the second one on.
TEST_F(RecordingTest, ChunksAKillLeftUnfinishedAreFinishedAndQueuedUnderTheirOwnUser) {
  const auto put = [&](const std::filesystem::path& day, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(day);
    EXPECT_TRUE(write_file_atomic(day / name, bytes));
    return (day / name).string();
  };
  const auto day = recordings() / "2026-03-01";
  const auto killed = put(day, "recording_chunk_17-30-00_1.h264", encoded_frames(7));
  const auto theirs = put(recordings("43") / "2026-03-01", "recording_chunk_17-32-00_1.h264", encoded_frames(4));
  const auto killed_later = put(day, "recording_chunk_17-35-00_2.h264", encoded_frames(3));
  const auto unreadable = put(day, "recording_chunk_17-40-00_3.h264", "torn before its first frame");
  put(day, "recording_chunk_16-00-00_1.h264", encoded_frames(2));
  put(day, "recording_chunk_16-00-00_1_metadata.json", "{}");
  const auto queued_before = put(day, "recording_chunk_15-00-00_1.h264", encoded_frames(2));
  const auto other = put(day, "notes.h264", "not ours");
  const auto ownerless =
      put(generated() / "recordings" / "2026-03-01", "recording_chunk_17-00-00_1.h264", encoded_frames(5));
  queue->add({.file_path = queued_before,
              .file_type = UploadFileType::Recording,
              .created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(parts.clock.now()),
              .retry_count = 0,
              .metadata = std::nullopt});

  log::Capture captured;
  start();
  run_for(20s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 5; }));

  EXPECT_FALSE(std::filesystem::exists(unreadable));
  EXPECT_NE(
      captured.text(log::Stream::Out)
          .find("🗑️ Removed the recording chunk " + unreadable + " left unfinished: it holds no video frame"),
      std::string::npos)
      << captured.text(log::Stream::Out);
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(read_file(day / "recording_chunk_16-00-00_1_metadata.json").value(), "{}");
  EXPECT_EQ(read_file(ownerless).value(), encoded_frames(5)) << "an ownerless chunk is kept as it was";
  EXPECT_FALSE(
      std::filesystem::exists(generated() / "recordings" / "2026-03-01" / "recording_chunk_17-00-00_1_metadata.json"));
  EXPECT_NE(
      captured.text(log::Stream::Err)
          .find("⚠️ Kept 1 recording chunks an earlier version left unfinished in " +
                (generated() / "recordings").string() + ": whose screen they hold is unknown, so they are not sent"),
      std::string::npos)
      << captured.text(log::Stream::Err);

  const auto meta = json::parse(read_file(day / "recording_chunk_17-30-00_1_metadata.json").value());
  EXPECT_EQ(meta["frame_count"], 7);
  EXPECT_EQ(meta["duration_seconds"], 0);
  EXPECT_EQ(meta["start_time"], "2026-03-01T17:30:00+00:00");
  EXPECT_EQ(meta["chunk_info"]["chunk_completed"], false);
  EXPECT_EQ(meta["video_file"], killed);
  EXPECT_EQ(meta["resolution"], "1280x720");
  EXPECT_TRUE(std::filesystem::exists(day / "recording_chunk_15-00-00_1_metadata.json"));

  const auto entries = queue->entries();
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& e : entries)
    names.emplace_back(e.file_path, e.metadata ? e.metadata->structured_filename.value_or("") : "-");
  ASSERT_EQ(names.size(), 5u);
  const auto live = names.back();
  names.pop_back();
  EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                       {queued_before, "-"},
                       {killed, "7/42/2026-03-02/7_42_5_20260302_090000_recording.h264"},
                       {theirs, "7/43/2026-03-02/7_43_5_20260302_090000_recording.h264"},
                       {killed_later, "7/42/2026-03-02/7_42_5_20260302_090000_2_recording.h264"}}));
  // Queued at the stop, later (by however long a busy machine took the
  // stop on the virtual clock): a name of its own without a counter.
  EXPECT_EQ(live.first, chunks().back()["video_file"].get<std::string>());
  EXPECT_TRUE(std::regex_match(live.second, std::regex(R"(7/42/2026-03-02/7_42_5_20260302_09\d{4}_recording\.h264)")))
      << live.second;
  EXPECT_NE(live.second, names[1].second) << "not the killed chunk's name";
}

// A chunk is filed and queued under the user signed in when it began, even
// when another user is signed in by its end.
TEST_F(RecordingTest, AChunkStaysWithTheUserItBeganWith) {
  start();
  run_for(30s);
  parts.state.user_state.set(user_43());
  run_for(20s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 1; }));
  const auto entry = queue->entries()[0];
  EXPECT_EQ(std::filesystem::path(entry.file_path).parent_path(), recordings() / "2026-03-02");
  EXPECT_TRUE(entry.metadata->structured_filename->starts_with("7/42/2026-03-02/7_42_5_"))
      << *entry.metadata->structured_filename;
  EXPECT_FALSE(std::filesystem::exists(recordings("43")));
}

// User 42 is killed while recording; user 43 signs in on the same computer
// account and records. 42's chunk is finished and queued at 43's start but
// never sent with 43's token; it goes when 42 signs in again, with 42's.
TEST_F(RecordingTest, AChunkAKillLeftIsSentOnlyWithItsOwnUsersToken) {
  const auto day = recordings() / "2026-03-01";
  std::filesystem::create_directories(day);
  const auto left = encoded_frames(6);
  ASSERT_TRUE(write_file_atomic(day / "recording_chunk_17-30-00_1.h264", left));

  parts.state.user_state.set(user_43());
  start();
  run_for(20s);
  stop();
  ASSERT_TRUE(eventually([&] { return queue->size() == 2; }));

  standin::Service service;
  ASSERT_TRUE(service.start());
  const std::map<std::string, std::string> tokens{{"42", standin::make_token("demo@velkorin.example", 4'000'000'000)},
                                                  {"43", standin::make_token("other@velkorin.example", 4'000'000'000)}};
  capture::UploadProcessor processor{
      *queue, parts.clock, parts.env,
      capture::signed_in_token(parts.state.user_state,
                               [&]() -> std::expected<std::string, std::string> {
                                 return tokens.at(get_user_context(parts.state.user_state).user_id);
                               }),
      capture::ProcessorConfig{
          .base_url = service.base_url(), .generated = generated(), .request_timeout = std::chrono::seconds(3)}};
  parts.clock.set_auto_advance(true);
  // The user a request's file is filed under and the user its token is.
  const auto sent = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : service.requests_to("/api/v1/media/upload")) {
      std::string file;
      for (const auto& part : r.form)
        if (part.name == "file") file = part.filename;
      std::string holder;
      for (const auto& [user, token] : tokens)
        if (r.header("Authorization") == "Bearer " + token) holder = user;
      out.emplace_back(file.substr(0, file.find('/', 2)), holder);
    }
    return out;
  };

  processor.cycle({});
  processor.cycle({});
  EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{{"7/43", "43"}}));
  ASSERT_EQ(queue->size(), 1u);
  EXPECT_EQ(queue->entries()[0].file_path, (day / "recording_chunk_17-30-00_1.h264").string());

  parts.state.user_state.set(user_42());
  processor.cycle({});
  EXPECT_EQ(sent(), (std::vector<std::pair<std::string, std::string>>{{"7/43", "43"}, {"7/42", "42"}}));
  const auto last = service.requests_to("/api/v1/media/upload").back();
  const auto file = std::ranges::find(last.form, std::string("file"), &standin::FormFile::name);
  ASSERT_NE(file, last.form.end());
  EXPECT_EQ(file->content, left);
  EXPECT_EQ(queue->size(), 0u);
}

// The controller starts one recorder per run and announces it; a second
// controller while one records starts nothing.
TEST_F(RecordingTest, TheControllerStartsTheRecorderOnce) {
  parts.state.is_tracking = true;
  parts.state.recording_active = true;
  {
    std::jthread second([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 1, stop); });
    ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  }
  EXPECT_TRUE(parts.app.events().empty());
  EXPECT_FALSE(parts.state.recording_running.load());

  parts.state.recording_active = false;
  log::Capture log_lines;
  std::jthread controller([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 2, stop); });
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  parts.clock.advance(100ms);
  ASSERT_TRUE(eventually([&] { return parts.state.recording_running.load(); }));
  parts.state.is_tracking = false;
  ASSERT_TRUE(eventually([&] {
    parts.clock.advance(1s);
    return !parts.state.recording_active.load() && parts.clock.sleepers() == 0;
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
  parts.state.is_tracking = true;
  log::Capture captured;
  std::jthread controller([&](std::stop_token stop) { recording.recording_controller(parts.app, {}, 3, stop); });
  // The clock moves on a second at a time, whenever a thread sleeps on it (the
  // controller between its looks, the recorder between frames), until `done`.
  const auto run_until = [&](auto done) {
    return eventually([&] {
      if (done()) return true;
      if (parts.clock.sleepers() > 0) parts.clock.advance(1s);
      return false;
    });
  };
  const auto seconds = [&](std::chrono::seconds n) {
    const auto until = parts.clock.steady_now() + n;
    return run_until([&] { return parts.clock.steady_now() >= until; });
  };
  ASSERT_TRUE(run_until([&] { return parts.state.recording_running.load(); }));
  parts.state.is_paused = true;
  ASSERT_TRUE(run_until([&] { return parts.state.recording_paused.load(); }));
  ASSERT_TRUE(seconds(5s));
  parts.state.is_paused = false;
  ASSERT_TRUE(run_until([&] { return !parts.state.recording_paused.load(); }));
  ASSERT_TRUE(seconds(5s));
  parts.state.is_tracking = false;
  ASSERT_TRUE(run_until([&] { return !parts.state.recording_active.load() && parts.clock.sleepers() == 0; }));
  controller.join();
  const auto lines = captured.lines(log::Stream::Out);
  EXPECT_EQ(std::ranges::count(lines, "⏸️ Screen recording paused"), 1);
  EXPECT_EQ(std::ranges::count(lines, "▶️ Screen recording resumed"), 1);
}

}  // namespace
}  // namespace velkorin::testing
