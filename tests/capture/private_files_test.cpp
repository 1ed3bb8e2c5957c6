#include "capture/capture_fixture.hpp"

#include "core/capture/screenshots.hpp"
#include "core/capture/upload_queue.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <sys/stat.h>

#include <fstream>

namespace velkorin::testing {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Screens hold what the store holds: what the capture and the upload queue
// make below the work folder is the user's alone from the start (even under
// an umask that narrows nothing), and a link planted below it is never
// followed.
class PrivateCaptureTest : public CaptureTest {
protected:
  PrivateCaptureTest() : old_umask_(::umask(0)) {
    parts.state.tracking_session_counter = 3;
    parts.state.current_interval_id.set_current_interval_id("iv");
    screens.add_screen({.id = 11, .width = 32, .height = 24, .primary = true}, checkerboard(32, 24));
  }
  ~PrivateCaptureTest() override { ::umask(old_umask_); }

  capture::Screenshots shots{services()};
  TempDir elsewhere;

private:
  mode_t old_umask_;
};

TEST_F(PrivateCaptureTest, ScreenshotsAndTheQueueFileAreTheUsersAlone) {
  const auto paths = shots.capture_and_queue_screenshots(false);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_TRUE(queue->flush());
  for (const auto* folder : {"", "generated", "generated/screenshots", "generated/screenshots/7",
                             "generated/screenshots/7/42", "generated/screenshots/7/42/2026-03-02"})
    EXPECT_EQ(mode_of(work / folder), 0700u) << folder;
  EXPECT_EQ(mode_of(paths[0]), 0600u);
  EXPECT_EQ(mode_of(work / "upload_queue.json"), 0600u);
}

TEST_F(PrivateCaptureTest, ALinkedScreenshotFolderIsNeverWrittenThrough) {
  for (const fs::path linked :
       {"generated", "generated/screenshots", "generated/screenshots/7/42", "generated/screenshots/7/42/2026-03-02"}) {
    fs::remove_all(work / "generated");
    fs::create_directories((work / linked).parent_path());
    fs::create_directory_symlink(elsewhere.path(), work / linked);
    log::Capture captured;
    EXPECT_TRUE(shots.capture_and_queue_screenshots(false).empty()) << linked;
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << linked << ": a screenshot went through the link";
    EXPECT_NE(captured.text(log::Stream::Err).find("is a symbolic link, not a folder"), std::string::npos)
        << linked << ": " << captured.text(log::Stream::Err);
    EXPECT_EQ(queue->size(), 0u) << linked;
  }
}

TEST_F(PrivateCaptureTest, AFailedUploadMovesOnlyIntoAFolderOfOurs) {
  const auto shot = generated() / "screenshots" / "a.webp";
  fs::create_directories(shot.parent_path());
  std::ofstream(shot) << "webp";

  fs::create_directory_symlink(elsewhere.path(), generated() / "failed_uploads");
  log::Capture captured;
  capture::move_to_failed_uploads(shot, generated());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(fs::exists(shot)) << "stays where it was";
  EXPECT_NE(captured.text(log::Stream::Err).find("Failed to create failed directory"), std::string::npos);

  fs::remove(generated() / "failed_uploads");
  capture::move_to_failed_uploads(shot, generated());
  EXPECT_TRUE(fs::exists(generated() / "failed_uploads" / "a.webp"));
  EXPECT_EQ(mode_of(generated() / "failed_uploads"), 0700u);
}

TEST_F(PrivateCaptureTest, TheQueueFileIsNeverWrittenThroughALink) {
  std::ofstream(elsewhere / "victim") << "keep";
  fs::remove(work / "upload_queue.json");
  fs::create_symlink(elsewhere / "victim", work / "upload_queue.json");
  ASSERT_EQ(shots.capture_and_queue_screenshots(false).size(), 1u);
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(read_file(elsewhere / "victim").value(), "keep");
  EXPECT_FALSE(fs::is_symlink(work / "upload_queue.json"));
  EXPECT_EQ(mode_of(work / "upload_queue.json"), 0600u);
}

}  // namespace
}  // namespace velkorin::testing
