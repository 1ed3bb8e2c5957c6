#include "core/app/single_instance.hpp"
#include "core/platform/fake/fake_process_probe.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <functional>

namespace velkorin {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(InstanceLock, RecordedPidIsParsedStrictly) {
  EXPECT_EQ(parse_recorded_pid("  1234 \n"), 1234);
  EXPECT_EQ(parse_recorded_pid("+77"), 77);
  for (auto bad : {"", "abc", "12a", "-5", "0", "99999999999", "1 2"}) EXPECT_FALSE(parse_recorded_pid(bad)) << bad;
}

TEST(InstanceLock, StaleFilesAreTakenOver) {
  TempDir tmp;
  FakeProcessProbe probe;
  probe.processes = {{4242, "/opt/velkorin"}, {12, "/usr/bin/other"}, {1234, "/usr/bin/other"}};
  // Gone process, unparsable text, a live but unrelated process, and our own pid:
  // none of them is another instance (a substring match on "12" would say so).
  for (std::string content : {"999", "letters", "", "12", " 1234\n", "4242"}) {
    ASSERT_TRUE(write_file_atomic(tmp / "x.lock", content, 0600));
    ::testing::internal::CaptureStdout();
    auto lock = InstanceLock::acquire(tmp / "x.lock", probe);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(lock) << content;
    EXPECT_EQ(read_file(tmp / "x.lock"), "4242");
  }
}

TEST(InstanceLock, ARecordedRunningCopyOfUsRefuses) {
  TempDir tmp;
  FakeProcessProbe probe;
  probe.processes = {{4242, "/opt/velkorin"}, {77, "/opt/velkorin"}};
  ASSERT_TRUE(write_file_atomic(tmp / "x.lock", "77", 0600));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstanceLock::acquire(tmp / "x.lock", probe));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "❌ Another instance is already running (PID: 77)\n");
  EXPECT_EQ(read_file(tmp / "x.lock"), "77");
}

TEST(InstanceLock, ASecondProcessIsRefusedUntilTheOwnerEnds) {
  TempDir tmp;
  const auto path = tmp / "velkorin_app_instance.lock";
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = InstanceLock::acquire(path, linux_process_probe());
    char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);  // dies without removing the file, like a crash
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(read_file(path), std::to_string(child));

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstanceLock::acquire(path, linux_process_probe()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            fmt::format("❌ Another instance is already running (PID: {})\n", child));

  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::testing::internal::CaptureStdout();
  auto lock = InstanceLock::acquire(path, linux_process_probe());
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(lock);
  EXPECT_EQ(read_file(path), std::to_string(::getpid()));
}

TEST(InstanceLock, ALinkInPlaceOfTheFileIsNotFollowed) {
  TempDir tmp;
  ASSERT_TRUE(write_file_atomic(tmp / "target", "keep", 0600));
  fs::create_symlink(tmp / "target", tmp / "x.lock");
  FakeProcessProbe probe;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(InstanceLock::acquire(tmp / "x.lock", probe));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("is a symbolic link"), std::string::npos);
  EXPECT_EQ(read_file(tmp / "target"), "keep");
}

TEST(InstanceLock, AFileRemovedByItsExitingOwnerBeforeOurLockIsOpenedAfresh) {
  TempDir tmp;
  const auto path = tmp / "x.lock";
  ASSERT_TRUE(write_file_atomic(path, "77", 0600));
  FakeProcessProbe probe;
  probe.processes = {{4242, "/opt/velkorin"}};
  int opened = 0;
  ::testing::internal::CaptureStdout();
  // The owner exits between our open and our flock, removing its file.
  auto lock = InstanceLock::acquire(path, probe, [&] {
    if (++opened == 1) fs::remove(path);
  });
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(lock);
  EXPECT_EQ(opened, 2);
  // The lock is on the file the path names, so the next start sees it held.
  EXPECT_EQ(read_file(path), "4242");
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

TEST(InstanceLock, EachUnusableLockPathHasItsOwnMessage) {
  struct Case {
    std::string name;
    std::function<bool(const Folders&)> plant;  // false: not possible here
    std::string message;
  };
  const auto lock_file = [](const Folders& f) { return f.runtime / instance_lock_file_name(false); };
  const Case cases[] = {
      {"link",
       [&](const Folders& f) {
         fs::create_directories(f.runtime);
         fs::create_symlink("/tmp", lock_file(f));
         return true;
       },
       "is a symbolic link; remove it and start again"},
      {"folder", [&](const Folders& f) { return fs::create_directories(lock_file(f)); },
       "is a folder, not a file; remove it and start again"},
      {"folder link",
       [](const Folders& f) {
         fs::create_directory_symlink("/tmp", f.runtime);
         return true;
       },
       "is a symbolic link, not a folder"},
      {"another user's folder",
       [](const Folders& f) {
         return fs::create_directory(f.runtime) && ::chown(f.runtime.c_str(), 12345, 12345) == 0;
       },
       "belongs to another user (uid 12345)"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    const auto folders = Folders::rooted_at(tmp.path());
    if (!c.plant(folders)) continue;  // changing a folder's owner needs privileges
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(take_instance_lock(folders, false, FakeProcessProbe{})) << c.name;
    const auto err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(err.find("Another instance"), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(std::ranges::count(err, '\n'), 1) << c.name << ": " << err;
  }
}

}  // namespace
}  // namespace velkorin
