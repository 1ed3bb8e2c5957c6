#include "capture/capture_fixture.hpp"

#include "core/platform/files.hpp"

#include "support/eventually.hpp"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <fstream>

#include <csignal>
#include <latch>
#include <thread>

namespace velkorin::testing {
namespace {

using capture::UploadQueue;

// While it lives no file of this process may grow, as on a full disk: a write
// fails with EFBIG instead of raising SIGXFSZ.
class NoRoomForFiles {
public:
  NoRoomForFiles() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit none{0, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoomForFiles() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  NoRoomForFiles(const NoRoomForFiles&) = delete;
  NoRoomForFiles& operator=(const NoRoomForFiles&) = delete;

private:
  rlimit saved_{};
  void (*previous_)(int);
};

// Counts the queue file's writes: each ends in a rename into its name.
class FileWrites {
public:
  explicit FileWrites(const std::filesystem::path& file) : name_(file.filename()) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO), 0);
  }
  ~FileWrites() { ::close(fd_); }
  int count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return count_;
  }

private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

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

TEST_F(UploadQueueTest, UploadsSettlingInABurstGoInOneWriteOfTheLastState) {
  for (int i = 0; i < 20; ++i) queue->add(entry(media(fmt::format("{}.webp", i))));
  ASSERT_TRUE(queue->flush());
  FileWrites writes(queue->file());
  auto batch = queue->take_batch(10);
  for (std::size_t settled = 1; settled <= batch.size(); ++settled)
    queue->set_in_flight({batch.begin() + static_cast<std::ptrdiff_t>(settled), batch.end()});
  // Held back: the previous write was less than a second ago.
  ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
  EXPECT_EQ(on_disk().size(), 20u);
  EXPECT_EQ(writes.count(), 0);
  parts.clock.advance(capture::kUploadQueueSaveSpacing);
  EXPECT_TRUE(eventually([&] { return on_disk().size() == 10u; }));
  EXPECT_EQ(on_disk(), queue->entries());
  EXPECT_EQ(writes.count(), 1) << "ten settles, one write";
}

TEST_F(UploadQueueTest, AdditionsFlushAndTheStopWriteAHeldSaveAtOnce) {
  for (int i = 0; i < 4; ++i) queue->add(entry(media(fmt::format("{}.webp", i))));
  ASSERT_TRUE(queue->flush());
  auto batch = queue->take_batch(4);
  const auto state = [&] {  // what the file is to hold
    auto all = batch;
    for (auto& e : queue->entries()) all.push_back(e);
    return all;
  };
  // One more upload settles on virtual time that stands still: its save is held.
  const auto settle = [&] {
    batch.pop_back();
    queue->set_in_flight(batch);
    ASSERT_TRUE(eventually([&] { return parts.clock.sleepers() == 1; }));
    EXPECT_NE(on_disk(), state()) << "held";
  };
  settle();
  queue->add(entry(media("new.webp")));
  EXPECT_TRUE(eventually([&] { return on_disk() == state(); })) << "an addition goes at once, with what was held";
  settle();
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk(), state());
  settle();
  const auto last = state();
  queue.reset();
  EXPECT_EQ(read_upload_queue(read_file(work / "upload_queue.json").value()).value(), last) << "written at the stop";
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
  {
    // No file may grow (as on a full disk): the new file's write fails.
    NoRoomForFiles full;
    log::Capture captured;
    queue->add(entry(media("b.webp")));
    EXPECT_FALSE(queue->flush(200ms));
    EXPECT_EQ(on_disk().size(), 1u);
    EXPECT_EQ(queue->size(), 2u);
    EXPECT_NE(captured.text(log::Stream::Err).find("⚠️ Failed to save the upload queue"), std::string::npos);
  }
  queue->save();
  ASSERT_TRUE(queue->flush());
  EXPECT_EQ(on_disk().size(), 2u);
}

}  // namespace
}  // namespace velkorin::testing
