#include "core/capture/queued_files.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace velkorin::testing {
namespace {

namespace fs = std::filesystem;

// The same answers whether a folder's names are read in one pass (a budget
// that covers them) or, past the budget, each file is looked up alone.
class QueuedFilesTest : public ::testing::TestWithParam<std::size_t> {
protected:
  QueuedFilesTest() {
    fs::create_directories(generated / "7" / "42" / "screenshots");
    fs::create_directories(generated / "recordings");
    fs::create_directories(home / "outside");
    for (const auto& file : {generated / "7" / "42" / "screenshots" / "a.webp",
                             generated / "7" / "42" / "screenshots" / "b.webp", generated / "recordings" / "c.h264",
                             generated / "top.webp", home / "outside" / "secret", home / "outside" / "a.webp"})
      std::ofstream(file) << "x";
    fs::create_directory(generated / "7" / "42" / "screenshots" / "folder.webp");
    fs::create_symlink(home / "outside" / "secret", generated / "7" / "42" / "screenshots" / "link.webp");
    fs::create_symlink(generated / "recordings" / "c.h264", generated / "7" / "42" / "screenshots" / "inner.webp");
    fs::create_directory_symlink(home / "outside", generated / "7" / "42" / "away");
    fs::create_directory_symlink(generated / "recordings", generated / "7" / "42" / "alias");
  }

  TempDir temp;
  fs::path home = temp.path();
  fs::path generated = home / "work" / "generated";
};

TEST_P(QueuedFilesTest, OnlyRegularFilesReachedInsideGeneratedAreAccepted) {
  const auto shots = (generated / "7" / "42" / "screenshots").string();
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {
      {shots + "/a.webp", true},
      {shots + "/b.webp", true},
      {(generated / "recordings" / "c.h264").string(), true},
      {(generated / "top.webp").string(), true},
      {"generated/recordings/c.h264", true},                           // relative to the work folder
      {shots + "/../../42/screenshots/./a.webp", true},                // not normal, still inside
      {(generated / "7" / "42" / "alias" / "c.h264").string(), true},  // a linked folder that stays inside
      {shots + "/gone.webp", false},
      {shots + "/folder.webp", false},
      {shots + "/link.webp", false},   // a link out of generated/
      {shots + "/inner.webp", false},  // a link, even to a queued file
      {(generated / "7" / "42" / "away" / "secret").string(), false},
      {(generated / "7" / "42" / "away" / "a.webp").string(), false},
      {shots + "/../../../../outside/secret", false},
      {(home / "outside" / "a.webp").string(), false},
      {"../outside/secret", false},
      {generated.string(), false},
      {generated.string() + "/", false},
      {shots + "/", false},
      {"", false},
  };
  capture::QueuedFiles files(generated, GetParam());
  // Twice over, so a folder met before answers as the first time.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) EXPECT_EQ(files.accepts(c.path), c.accepted) << c.path << " (round " << round << ")";
}

TEST_P(QueuedFilesTest, NothingIsAcceptedWithoutTheGeneratedFolder) {
  fs::remove_all(generated);
  capture::QueuedFiles files(generated, GetParam());
  EXPECT_FALSE(files.accepts((generated / "top.webp").string()));
}

INSTANTIATE_TEST_SUITE_P(ReadOrLookedUp, QueuedFilesTest, ::testing::Values(1000, 3, 0),
                         [](const ::testing::TestParamInfo<std::size_t>& budget) {
                           return "Budget" + std::to_string(budget.param);
                         });

}  // namespace
}  // namespace velkorin::testing
