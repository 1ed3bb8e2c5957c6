#include "core/platform/private_dir.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

namespace velkorin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A wide umask must not widen what the program makes, nor a narrow one matter.
class PrivateDirTest : public ::testing::Test {
protected:
  PrivateDirTest() : old_umask_(::umask(0)) {}
  ~PrivateDirTest() override { ::umask(old_umask_); }

  TempDir tmp;
  fs::path root = tmp / "data" / "Velkorin";
  fs::path outside = tmp / "elsewhere";

private:
  mode_t old_umask_;
};

TEST_F(PrivateDirTest, FoldersAreMadeOwnerOnlyAndWiderOnesNarrowed) {
  ASSERT_TRUE(open_private_dir(root, "generated/screenshots/7"));
  for (const auto* folder : {"", "generated", "generated/screenshots", "generated/screenshots/7"})
    EXPECT_EQ(mode_of(root / folder), 0700u) << folder;

  // What an earlier version made wider is narrowed when it is next opened.
  ::chmod(root.c_str(), 0755);
  ::chmod((root / "generated").c_str(), 0777);
  ASSERT_TRUE(open_private_dir(root, "generated"));
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_EQ(mode_of(root / "generated"), 0700u);
}

// Below the data folder nothing is followed or left: each case plants one
// thing and the folder under it must be refused with nothing made anywhere.
TEST_F(PrivateDirTest, ALinkOrAnythingButAFolderOfOursBelowTheRootIsRefused) {
  const struct {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& outside)> plant;
    fs::path relative;
    const char* error;
  } cases[] = {
      {"link to a folder", [](auto& r, auto& o) { fs::create_directory_symlink(o, r / "generated"); },
       "generated/screenshots", "generated is a symbolic link, not a folder"},
      {"link deeper down",
       [](auto& r, auto& o) {
         fs::create_directories(r / "generated");
         fs::create_directory_symlink(o, r / "generated/recordings");
       },
       "generated/recordings/2026-03-02", "recordings is a symbolic link, not a folder"},
      {"dangling link", [](auto& r, auto& o) { fs::create_directory_symlink(o / "none", r / "generated"); },
       "generated", "generated is a symbolic link, not a folder"},
      {"a file", [](auto& r, auto&) { std::ofstream(r / "generated") << "x"; }, "generated/x", "cannot open"},
      {"a parent step", [](auto&, auto&) {}, "generated/../../elsewhere", "leaves the data folder"},
  };
  for (const auto& c : cases) {
    TempDir case_dir;
    const auto r = case_dir / "Velkorin";
    const auto o = case_dir / "elsewhere";
    fs::create_directories(r);
    fs::create_directories(o);
    c.plant(r, o);
    auto opened = open_private_dir(r, c.relative);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_NE(opened.error().find(c.error), std::string::npos) << c.name << ": " << opened.error();
    EXPECT_TRUE(fs::is_empty(o)) << c.name << ": something was made through the link";
  }
}

// The data folder itself is held to the same rule as every folder below it:
// a link in its place, to a folder or to nothing yet, sends nothing to its target.
TEST_F(PrivateDirTest, ARootThatIsALinkIsRefusedWithAMessageThatSaysSo) {
  fs::create_directories(outside);
  fs::create_directories(root.parent_path());
  for (const auto& target : {outside, outside / "not-yet"}) {
    fs::remove(root);
    fs::create_directory_symlink(target, root);
    const auto opened = open_private_dir(root, "data");
    ASSERT_FALSE(opened) << target;
    EXPECT_EQ(opened.error(), root.string() + " is a symbolic link, not a folder");
    EXPECT_FALSE(open_private_dir(root));
    const auto prepared = prepare_app_data_dir(root);
    ASSERT_FALSE(prepared) << target;
    EXPECT_EQ(prepared.error(),
              "Cannot keep the program's data: " + root.string() + " is a symbolic link, not a folder");
    EXPECT_TRUE(fs::is_empty(outside)) << target << ": something was made through the link";
  }
  // The folders above it are the user's own to arrange: a link there is followed.
  fs::remove(root);
  fs::rename(tmp / "data", outside / "data");
  fs::create_directory_symlink(outside / "data", tmp / "data");
  ASSERT_TRUE(prepare_app_data_dir(root));
  EXPECT_EQ(mode_of(outside / "data/Velkorin"), 0700u);
}

TEST_F(PrivateDirTest, MissingFoldersCanBeRefused) {
  ASSERT_TRUE(prepare_app_data_dir(root));
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_FALSE(open_private_dir(root, "archives/logs", Missing::refuse));
  EXPECT_FALSE(fs::exists(root / "archives"));
  EXPECT_FALSE(open_private_dir(tmp / "absent", {}, Missing::refuse));
  EXPECT_FALSE(fs::exists(tmp / "absent"));
}

TEST_F(PrivateDirTest, FilesAreOwnerOnlyFromTheStartAndNeverWrittenThroughALink) {
  auto folder = open_private_dir(root, "generated");
  ASSERT_TRUE(folder);
  ASSERT_TRUE(write_private_file(*folder, "queue.json", "[]"));
  EXPECT_EQ(mode_of(root / "generated/queue.json"), 0600u);
  EXPECT_EQ(read_file(root / "generated/queue.json").value(), "[]");

  // A link planted at the name is replaced, its target left as it was.
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "keep";
  fs::create_symlink(outside / "victim", root / "generated/shot.webp");
  ASSERT_TRUE(write_private_file(*folder, "shot.webp", "picture"));
  EXPECT_EQ(read_file(outside / "victim").value(), "keep");
  EXPECT_EQ(read_file(root / "generated/shot.webp").value(), "picture");

  // A new file is never one that exists, nor opened through a link.
  auto fresh = open_private_file(*folder, "chunk.h264", Existing::refuse);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(mode_of(root / "generated/chunk.h264"), 0600u);
  EXPECT_EQ(open_private_file(*folder, "chunk.h264", Existing::refuse).error(), std::errc::file_exists);
  fs::create_symlink(outside / "victim", root / "generated/link");
  EXPECT_EQ(open_private_file(*folder, "link", Existing::refuse).error(), std::errc::file_exists);
  EXPECT_EQ(open_private_file(*folder, "link", Existing::open).error(), std::error_code(ELOOP, std::system_category()));
  EXPECT_TRUE(open_private_file(*folder, "chunk.h264", Existing::open));
  EXPECT_EQ(read_file(outside / "victim").value(), "keep");
}

// What an earlier version left (folders 0755, files 0644, a program 0755) is
// narrowed at the start; a link inside is not followed to its target.
TEST_F(PrivateDirTest, AStartNarrowsWhatAnEarlierRunLeftWider) {
  ::umask(022);
  fs::create_directories(root / "generated/screenshots/7/42");
  std::ofstream(root / "velkorin.db") << "db";
  std::ofstream(root / "generated/screenshots/7/42/a.webp") << "a";
  std::ofstream(root / "tool") << "x";
  ::chmod((root / "tool").c_str(), 0755);
  fs::create_directories(outside);
  std::ofstream(outside / "mine") << "m";
  fs::create_directory_symlink(outside, root / "generated/linked");
  ASSERT_EQ(mode_of(root / "velkorin.db"), 0644u);

  EXPECT_EQ(narrow_private_tree(root), 7u);  // four folders below the root and three files
  for (const auto* folder :
       {"", "generated", "generated/screenshots", "generated/screenshots/7", "generated/screenshots/7/42"})
    EXPECT_EQ(mode_of(root / folder), 0700u) << folder;
  EXPECT_EQ(mode_of(root / "velkorin.db"), 0600u);
  EXPECT_EQ(mode_of(root / "generated/screenshots/7/42/a.webp"), 0600u);
  EXPECT_EQ(mode_of(root / "tool"), 0700u);
  EXPECT_EQ(mode_of(outside), 0755u);
  EXPECT_EQ(mode_of(outside / "mine"), 0644u);

  EXPECT_EQ(narrow_private_tree(root), 0u);
  EXPECT_EQ(narrow_private_tree(tmp / "absent"), 0u);
}

}  // namespace
}  // namespace velkorin
