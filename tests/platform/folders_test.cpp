#include "core/platform/folders.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace velkorin {
namespace {

using testing::TempDir;

TEST(Folders, FollowXdgVariablesAndFallBackToHome) {
  FakeEnv env{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/xdg/data"}, {"XDG_RUNTIME_DIR", "relative/ignored"}};
  auto f = Folders::from_env(env, false);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->data_home, "/xdg/data");
  EXPECT_EQ(f->config_home, "/home/ann/.config");
  EXPECT_EQ(f->documents, "/home/ann/Documents");
  EXPECT_EQ(f->runtime, "/home/ann/.cache/velkorin/run");
  EXPECT_EQ(f->app_data(), "/xdg/data/Velkorin");
  EXPECT_EQ(f->app_data_for(true), "/xdg/data/Velkorin-Dev");
  EXPECT_EQ(f->data(), "/xdg/data/Velkorin/data");
  EXPECT_EQ(f->work(), "/xdg/data/Velkorin");
  // One mode per run: a development run keeps everything in its own folder.
  auto dev = Folders::from_env(env, true);
  EXPECT_EQ(dev->data(), "/xdg/data/Velkorin-Dev/data");
  EXPECT_EQ(dev->work(), "/xdg/data/Velkorin-Dev");

  EXPECT_FALSE(Folders::from_env(FakeEnv{}, false));
}

// Without a session's runtime folder the lock and port files go below the
// user's own cache folder, never to a folder other users can write (where one
// of them could make ours first).
TEST(Folders, TheRuntimeFallbackIsAPrivateFolderInTheUsersCache) {
  TempDir tmp;
  const auto home = tmp / "home";
  const struct {
    FakeEnv env;
    std::filesystem::path runtime;
  } cases[] = {
      {{{"HOME", home.string()}}, home / ".cache/velkorin/run"},
      {{{"HOME", home.string()}, {"XDG_CACHE_HOME", (tmp / "cache").string()}}, tmp / "cache/velkorin/run"},
      {{{"HOME", home.string()}, {"XDG_CACHE_HOME", "relative/cache"}}, home / ".cache/velkorin/run"},
      {{{"HOME", home.string()},
        {"XDG_CACHE_HOME", (tmp / "cache").string()},
        {"XDG_RUNTIME_DIR", (tmp / "run").string()}},
       tmp / "run/velkorin"},
  };
  for (const auto& c : cases) {
    auto f = Folders::from_env(c.env, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->runtime, c.runtime);
    auto made = f->ensure_runtime();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, c.runtime);
    struct stat st {};
    ASSERT_EQ(::lstat(c.runtime.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.runtime;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << c.runtime;
  }

  // A wider folder of ours is narrowed; a link or another user's folder in its place is refused.
  Folders f = *Folders::from_env(FakeEnv{{"HOME", home.string()}}, false);
  ::chmod(f.runtime.c_str(), 0755);
  ASSERT_TRUE(f.ensure_runtime());
  struct stat st {};
  ::lstat(f.runtime.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  std::filesystem::rename(f.runtime, tmp / "moved");
  std::filesystem::create_directory_symlink(tmp / "moved", f.runtime);
  EXPECT_NE(f.ensure_runtime().error().find("is a symbolic link, not a folder"), std::string::npos);
  std::filesystem::remove(f.runtime);
  if (::getuid() == 0) {  // only root can hand a folder to another user
    std::filesystem::create_directory(f.runtime);
    ASSERT_EQ(::chown(f.runtime.c_str(), 4242, 4242), 0);
    EXPECT_NE(f.ensure_runtime().error().find("belongs to another user"), std::string::npos);
  }
}

// The session's runtime folder is the user's: however it is set up (shared
// with a sticky bit, or wider than ours), the program keeps its lock and port
// files in a private folder of its own inside it and changes nothing above.
TEST(Folders, TheSessionsRuntimeFolderKeepsItsModeAndHoldsAPrivateFolderOfOurs) {
  TempDir tmp;
  for (const unsigned mode : {01777u, 0755u, 0700u}) {
    const auto session = tmp / fmt::format("run-{:o}", mode);
    std::filesystem::create_directory(session);
    ASSERT_EQ(::chmod(session.c_str(), mode), 0);
    const auto f =
        Folders::from_env(FakeEnv{{"HOME", (tmp / "home").string()}, {"XDG_RUNTIME_DIR", session.string()}}, false);
    ASSERT_TRUE(f);
    auto made = f->ensure_runtime();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, session / "velkorin");
    struct stat st {};
    ASSERT_EQ(::lstat(session.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << "the user's folder was changed";
    ASSERT_EQ(::lstat(made->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u) << *made;
  }
}

TEST(Folders, DocumentsComeFromUserDirs) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "config");
  ASSERT_TRUE(write_file_atomic(tmp / "config/user-dirs.dirs",
                                "# made by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
  FakeEnv env{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", (tmp / "config").string()}};
  EXPECT_EQ(Folders::from_env(env, false)->documents, "/home/ann/Dokumente");

  // A FIFO in its place is not read (a blocking read would hang the start).
  std::filesystem::remove(tmp / "config/user-dirs.dirs");
  ASSERT_EQ(::mkfifo((tmp / "config/user-dirs.dirs").c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return Folders::from_env(env, false)->documents; });
  if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on a FIFO";
    ::close(::open((tmp / "config/user-dirs.dirs").c_str(), O_WRONLY | O_NONBLOCK));
  }
  EXPECT_EQ(reading.get(), "/home/ann/Documents");
}

TEST(Folders, DevelopmentModeRule) {
  struct Case {
    std::optional<std::string> dev_mode, api;
    bool expected;
  };
  const Case cases[] = {
      {"1", "https://api.example.com", true},
      {"true", "https://api.example.com", false},
      {" 1", "https://api.example.com", false},
      {std::nullopt, "http://127.0.0.1:9999", true},
      {std::nullopt, "http://localhost:5000", true},
      {std::nullopt, "https://api.example.com", false},
      {std::nullopt, std::nullopt, true},  // the built-in development endpoint is on loopback
  };
  for (const auto& c : cases) {
    FakeEnv env;
    if (c.dev_mode) env.set("DEV_MODE", *c.dev_mode);
    if (c.api) env.set("API_BASE_URL", *c.api);
    EXPECT_EQ(is_development_mode(env), c.expected) << c.dev_mode.value_or("-") << " " << c.api.value_or("-");
  }
}

TEST(Folders, PrivateDirIsCreatedTightenedAndRefusedWhenALink) {
  TempDir tmp;
  ASSERT_TRUE(ensure_private_dir(tmp / "a/b"));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "a/b").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::chmod((tmp / "a/b").c_str(), 0777);
  ASSERT_TRUE(ensure_private_dir(tmp / "a/b"));
  ::stat((tmp / "a/b").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::filesystem::create_directory_symlink(tmp / "a/b", tmp / "link");
  EXPECT_FALSE(ensure_private_dir(tmp / "link"));
}

TEST(Files, AtomicWriteReplacesWholeAndKeepsMode) {
  TempDir tmp;
  ASSERT_TRUE(write_file_atomic(tmp / "f", "first", 0600));
  ASSERT_TRUE(write_file_atomic(tmp / "f", "second", 0600));
  EXPECT_EQ(read_file(tmp / "f").value(), "second");
  struct stat st {};
  ::stat((tmp / "f").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);  // no temporary left behind
  EXPECT_FALSE(write_file_atomic(tmp / "missing/f", "x"));
}

}  // namespace
}  // namespace velkorin
