#include "core/store/device.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

namespace velkorin {
namespace {

using testing::TempDir;

bool is_uuid_v4(const std::string& text) {
  static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(text, uuid);
}

TEST(DeviceId, MadeOnceWrittenToTheDataFolderAndKept) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  DeviceIdentity identity(folders);
  const std::string id = identity.get_device_id();
  EXPECT_TRUE(is_uuid_v4(id)) << id;
  EXPECT_EQ(read_file(folders.data() / "device_id.txt").value(), id);
  EXPECT_EQ(identity.get_device_id(), id);
  // A new process reads the same id back.
  EXPECT_EQ(DeviceIdentity(folders).get_device_id(), id);
}

TEST(DeviceId, FileContents) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> expected;  // none: a fresh id replaces the file
  };
  const Case cases[] = {
      {"trimmed of line end and Unicode blanks", "\u00a0abc\r\n", "abc"},
      {"any text is accepted", "not-a-uuid", "not-a-uuid"},
      {"only blanks", "   \n", std::nullopt},
      {"not UTF-8", "\xff\xfe", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    ASSERT_TRUE(write_file_atomic(tmp / "device_id.txt", c.content));
    const std::string id = load_or_create_device_id(tmp.path());
    if (c.expected) {
      EXPECT_EQ(id, *c.expected);
      EXPECT_EQ(read_file(tmp / "device_id.txt").value(), c.content);
    } else {
      EXPECT_TRUE(is_uuid_v4(id)) << id;
      EXPECT_EQ(read_file(tmp / "device_id.txt").value(), id);
    }
  }
}

TEST(DeviceId, UnwritableFileStillGivesOneIdPerProcess) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  // A folder where the file should be: it can be neither read nor replaced.
  std::filesystem::create_directories(folders.data() / "device_id.txt");
  EXPECT_NE(load_or_create_device_id(folders.data()), load_or_create_device_id(folders.data()));
  DeviceIdentity identity(folders);
  const std::string id = identity.get_device_id();
  EXPECT_TRUE(is_uuid_v4(id)) << id;
  EXPECT_EQ(identity.get_device_id(), id);
}

TEST(DeviceName, SourcesInOrder) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  struct Case {
    FakeEnv env;
    std::string expected;
  };
  Case cases[] = {
      {FakeEnv{{"COMPUTERNAME", "DESK-1"}, {"HOSTNAME", "box"}}, "DESK-1"},
      {FakeEnv{{"COMPUTERNAME", ""}, {"HOSTNAME", "box"}}, ""},
      {FakeEnv{{"COMPUTERNAME", "\xff"}, {"HOSTNAME", "box"}}, "box"},
      {FakeEnv{}, host[0] ? host : "Unknown-Device"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_device_name(c.env), c.expected);
}

TEST(DataDir, CreatedPrivateWhenMissing) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  auto dir = get_data_dir(folders);
  ASSERT_TRUE(dir);
  EXPECT_EQ(*dir, folders.data());
  EXPECT_EQ(std::filesystem::status(*dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace velkorin
