#include "capture/capture_fixture.hpp"

#include "core/platform/files.hpp"

#include <unistd.h>
#include <fstream>

#include <latch>
#include <thread>

namespace velkorin::testing {
namespace {

using capture::UploadQueue;

class UploadQueueTest : public CaptureTest {
protected:
  // A media file under generated/ holding `content`.
  std::string media(const std::string& name, const std::string& content = "x") {
    const auto path = generated() / "screenshots" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
    return path.string();
  }
  PendingUpload entry(std::string path, std::chrono::seconds age = 0s) {
    return {
        .file_path = std::move(path),
        .file_type = UploadFileType::Screenshot,
        .created_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(parts.clock.now() - age),
        .retry_count = 0,
        .metadata = UploadMetadata{
            .description = {}, .tags = {"screenshot"}, .app_name = {}, .window_title = {}, .structured_filename = {}}};
  }
  std::vector<PendingUpload> on_disk() { return read_upload_queue(read_file(queue->file()).value()).value(); }
  std::unique_ptr<UploadQueue> reopen() {
    queue.reset();
    return std::make_unique<UploadQueue>(work / "upload_queue.json", generated(), parts.clock);
  }
};

TEST_F(UploadQueueTest, ConcurrentAdditionsAllReachTheFileInOneWholeWrite) {
  constexpr int kThreads = 8, kEach = 25;
  std::latch go(kThreads);
  {
    std::vector<std::jthread> adders;
    for (int t = 0; t < kThreads; ++t)
      adders.emplace_back([&, t] {
        go.arrive_and_wait();
        for (int i = 0; i < kEach; ++i) queue->add(entry(fmt::format("/m/{}-{}.webp", t, i)));
      });
  }
  ASSERT_TRUE(queue->flush());
  const auto disk = on_disk();
  EXPECT_EQ(disk, queue->entries());
  EXPECT_EQ(disk.size(), std::size_t{kThreads * kEach});
  EXPECT_FALSE(std::filesystem::exists(work / ("upload_queue.json.tmp-" + std::to_string(::getpid()))));
}

TEST_F(UploadQueueTest, InFlightEntriesStayInTheFileUntilSettled) {
  for (int i = 0; i < 3; ++i) queue->add(entry(media(fmt::format("{}.webp", i))));
  auto batch = queue->take_batch(2);
  ASSERT_EQ(batch.size(), 2u);
  queue->save();
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk().size(), 3u) << "a batch being sent is still listed";
  queue->set_in_flight({batch[1]});  // the first one arrived
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk().size(), 2u);
  queue->put_back({batch[1]});
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk(), queue->entries());
  EXPECT_EQ(queue->entries()[0], batch[1]) << "put back in front";
}

TEST_F(UploadQueueTest, LoadingKeepsOnlyRecentRegularFilesUnderGenerated) {
  const auto kept = media("kept.webp");
  const auto old = media("old.webp");
  const auto outside = (work / "elsewhere.webp").string();
  std::ofstream(outside) << "x";
  const auto link = (generated() / "screenshots" / "link.webp").string();
  std::filesystem::create_symlink(outside, link);
  const auto dotdot = (generated() / "screenshots" / ".." / ".." / "elsewhere.webp").string();
  const std::vector<PendingUpload> file{entry(kept),
                                        entry(old, capture::kUploadMaxAge),
                                        entry(outside),
                                        entry(link),
                                        entry(dotdot),
                                        entry((generated() / "gone.webp").string()),
                                        entry(kept, capture::kUploadMaxAge - 1s)};
  ASSERT_TRUE(write_file_atomic(work / "upload_queue.json", write_upload_queue(file)));

  log::Capture captured;
  auto loaded = reopen();
  const auto entries = loaded->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file_path, kept);
  EXPECT_EQ(entries[1].created_at, file[6].created_at);
  EXPECT_EQ(captured.lines(log::Stream::Out), std::vector<std::string>{"📂 Loaded 2 pending uploads from disk"});
  EXPECT_NE(captured.text(log::Stream::Err).find("Left out 4 queued uploads"), std::string::npos);
}

TEST_F(UploadQueueTest, AnUnreadableFileIsSetAsideNotOverwritten) {
  ASSERT_TRUE(write_file_atomic(work / "upload_queue.json", R"([{"file_path":"a","metadata":{}}])"));
  log::Capture captured;
  auto loaded = reopen();
  EXPECT_EQ(loaded->size(), 0u);
  EXPECT_EQ(read_file(work / "upload_queue.json.bad").value(), R"([{"file_path":"a","metadata":{}}])");
  EXPECT_NE(captured.text(log::Stream::Err).find("unreadable"), std::string::npos);
  loaded->add(entry(media("new.webp")));
  ASSERT_TRUE(loaded->flush());
  EXPECT_EQ(read_upload_queue(read_file(work / "upload_queue.json").value())->size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(work / "upload_queue.json.bad"));
}

TEST_F(UploadQueueTest, AFailedWriteKeepsTheLastGoodFileAndTheQueueInMemory) {
  queue->add(entry(media("a.webp")));
  ASSERT_TRUE(queue->flush());
  // The new file cannot be made (as on a full disk): a folder blocks its name.
  const auto blocker = work / ("upload_queue.json.tmp-" + std::to_string(::getpid()));
  std::filesystem::create_directory(blocker);
  log::Capture captured;
  queue->add(entry(media("b.webp")));
  EXPECT_FALSE(queue->flush(200ms));
  EXPECT_EQ(on_disk().size(), 1u);
  EXPECT_EQ(queue->size(), 2u);
  EXPECT_NE(captured.text(log::Stream::Err).find("⚠️ Failed to save the upload queue"), std::string::npos);
  std::filesystem::remove(blocker);
  queue->save();
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk().size(), 2u);
}

}  // namespace
}  // namespace velkorin::testing
