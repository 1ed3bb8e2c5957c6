#include "core/store/db.hpp"
#include "core/store/device.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace velkorin::db {
namespace {

namespace fs = std::filesystem;
using velkorin::testing::TempDir;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PrivateStoreTest : public ::testing::Test {
protected:
  PrivateStoreTest() : old_umask_(::umask(0)) {}
  ~PrivateStoreTest() override { ::umask(old_umask_); }

private:
  mode_t old_umask_;
};

// The store holds window titles and addresses, the data folder the device id
// and caches: 0600 files in 0700 folders whatever the umask, all below the
// run's one mode folder and nothing in the other mode's.
TEST_F(PrivateStoreTest, StoreAndDeviceIdAreTheUsersAloneInTheRunsModeFolder) {
  for (bool development : {false, true}) {
    TempDir tmp;
    const Folders folders = Folders::rooted_at(tmp.path(), development);
    PoolSlot slot;
    ::testing::internal::CaptureStdout();
    auto opened = init_db(slot, folders);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << opened.error().display();
    ASSERT_TRUE((*connect(slot))->execute("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
    DeviceIdentity(folders).get_device_id();

    const auto mode_folder = folders.data_home / (development ? "Velkorin-Dev" : "Velkorin");
    for (const auto* file : {"velkorin.db", "velkorin.db-wal", "velkorin.db-shm", "data/device_id.txt"})
      EXPECT_EQ(mode_of(mode_folder / file), 0600u) << file << " development " << development;
    for (const auto& folder : {mode_folder, mode_folder / "data"}) EXPECT_EQ(mode_of(folder), 0700u) << folder;
    EXPECT_EQ(folders.data(), mode_folder / "data");
    EXPECT_EQ(folders.work(), mode_folder);
    EXPECT_FALSE(fs::exists(folders.app_data_for(!development))) << "data split between the modes";
    slot.pool()->close();
  }
}

TEST_F(PrivateStoreTest, AStoreThatIsALinkIsNeverOpened) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  fs::create_directories(folders.app_data());
  std::ofstream(tmp / "elsewhere.db") << "";
  fs::create_symlink(tmp / "elsewhere.db", folders.app_data() / "velkorin.db");
  PoolSlot slot;
  ::testing::internal::CaptureStdout();
  auto opened = init_db(slot, folders);
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(opened);
  EXPECT_EQ(fs::file_size(tmp / "elsewhere.db"), 0u);
  EXPECT_EQ(slot.pool(), nullptr);
}

}  // namespace
}  // namespace velkorin::db
