#include "core/app/dotenv.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/files.hpp"
#include "core/platform/folders.hpp"
#include "core/runtime/environment.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace velkorin {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write(const fs::path& path, const std::string& text, unsigned mode = 0600) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(write_file_atomic(path, text, mode));
  ::chmod(path.c_str(), mode);
}

TEST(DotenvLine, ParsesTheCommonForms) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> entry;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"   # a comment", std::nullopt},
      {"A=1", std::pair{"A", "1"}},
      {"export B = two words ", std::pair{"B", "two words"}},
      {"C=value # trailing comment", std::pair{"C", "value"}},
      {"D=a#b", std::pair{"D", "a#b"}},
      {R"(E="x \"y\"\nz" # c)", std::pair{"E", "x \"y\"\nz"}},
      {"F='$literal \\n'", std::pair{"F", "$literal \\n"}},
      {"G=", std::pair{"G", ""}},
  };
  for (const auto& c : cases) {
    auto parsed = parse_dotenv_line(c.line);
    ASSERT_TRUE(parsed) << c.line << ": " << parsed.error();
    if (!c.entry) {
      EXPECT_FALSE(*parsed) << c.line;
      continue;
    }
    ASSERT_TRUE(*parsed) << c.line;
    EXPECT_EQ((*parsed)->name, c.entry->first) << c.line;
    EXPECT_EQ((*parsed)->value, c.entry->second) << c.line;
  }
  for (auto bad : {"no equals sign", "1A=x", "H=\"unterminated", "I='x' junk"})
    EXPECT_FALSE(parse_dotenv_line(bad)) << bad;
}

TEST(DotenvFile, KeepsSetVariablesAndLinesBeforeAFailure) {
  TempDir tmp;
  write(tmp / ".env", "KEEP=file\nNEW=file\nbroken line\nAFTER=x\n");
  FakeEnv env{{"KEEP", "process"}};
  auto loaded = load_env_file(tmp / ".env", env);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "line 3: expected NAME=VALUE");
  EXPECT_EQ(env.get("KEEP"), "process");
  EXPECT_EQ(env.get("NEW"), "file");
  EXPECT_FALSE(env.get("AFTER"));
}

TEST(DotenvFile, RefusesFilesOthersCanWrite) {
  TempDir tmp;
  for (unsigned mode : {0620u, 0602u}) {
    write(tmp / ".env", "X=1\n", mode);
    FakeEnv env;
    auto loaded = load_env_file(tmp / ".env", env);
    ASSERT_FALSE(loaded) << std::oct << mode;
    EXPECT_EQ(loaded.error(), "refused: writable by group or others");
    EXPECT_FALSE(env.get("X"));
  }
}

TEST(DotenvFile, RefusesAnythingButARegularFileWithoutBlocking) {
  TempDir tmp;
  write(tmp / "real.env", "X=1\n");
  ASSERT_EQ(::mkfifo((tmp / "fifo.env").c_str(), 0600), 0);
  fs::create_directory(tmp / "dir.env");
  fs::create_symlink(tmp / "real.env", tmp / "link.env");
  const std::pair<const char*, const char*> cases[] = {
      {"fifo.env", "not a regular file"}, {"dir.env", "not a regular file"}, {"link.env", "refused: a symbolic link"}};
  for (const auto& [name, error] : cases) {
    FakeEnv env;
    // A blocking open of a FIFO waits for a writer that never comes: give the
    // reader one if it is still waiting, so a regression fails instead of hanging.
    auto loading = std::async(std::launch::async, [&] { return load_env_file(tmp / name, env); });
    if (loading.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << name << " blocked the reader";
      ::close(::open((tmp / name).c_str(), O_WRONLY | O_NONBLOCK));
    }
    auto loaded = loading.get();
    ASSERT_FALSE(loaded) << name;
    EXPECT_EQ(loaded.error(), error) << name;
    EXPECT_FALSE(env.get("X")) << name;
  }
}

TEST(DotenvSearch, WorkingDirectoryWinsOverTheExecutableFolder) {
  TempDir tmp;
  write(tmp / "work/.env", "FROM=work\n");
  write(tmp / "bin/.env", "FROM=bin\nONLY_BIN=1\n");
  FakeEnv env;
  ::testing::internal::CaptureStdout();
  auto loaded = load_dotenv(env, tmp / "work", tmp / "bin");
  const auto out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded, tmp / "work/.env");
  EXPECT_EQ(env.get("FROM"), "work");
  EXPECT_FALSE(env.get("ONLY_BIN"));
  EXPECT_NE(out.find("✅ Loaded environment variables from: .env\n"), std::string::npos) << out;
}

TEST(DotenvSearch, SkipsARefusedFileAndFallsBackToParents) {
  TempDir tmp;
  const auto deep = tmp / "a/b/c/d";
  fs::create_directories(deep);
  write(deep / ".env", "X=untrusted\n", 0666);
  write(tmp / "a/.env", "X=root-of-project\n");
  FakeEnv env;
  ::testing::internal::CaptureStdout();
  auto loaded = load_dotenv(env, deep, std::nullopt);
  const auto out = ::testing::internal::GetCapturedStdout();
  // Nothing among ".env", "../.env", "../../.env" is trusted, and the parent walk
  // stops at the first file it finds: the refused one.
  EXPECT_NE(out.find("⚠️ Failed to load .env from .env: refused: writable by group or others\n"), std::string::npos)
      << out;
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(env.get("X"));
  EXPECT_NE(out.find("⚠️ No .env file found, using system environment variables only"), std::string::npos);

  // Beyond the fixed candidates, the parent walk finds the project's file.
  fs::remove(deep / ".env");
  fs::create_directories(deep / "e");
  ::testing::internal::CaptureStdout();
  loaded = load_dotenv(env, deep / "e", std::nullopt);
  const auto walked = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded, tmp / "a/.env");
  EXPECT_EQ(env.get("X"), "root-of-project");
  EXPECT_NE(walked.find("✅ Loaded environment variables from default location\n"), std::string::npos) << walked;
}

TEST(EnvironmentDefaults, FillOnlyMissingOrNonUnicodeValues) {
  FakeEnv env{{"API_BASE_URL", "https://mine.example"}, {"ENABLE_NATIVE_MESSAGING", "\xff"}};
  ::testing::internal::CaptureStdout();
  apply_env_defaults(env);
  const auto out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(env.get("API_BASE_URL"), "https://mine.example");
  // The front end's base is the one the page is handed: the service's.
  EXPECT_EQ(env.get(kFrontendApiBaseVar), "https://mine.example/api/v1");
  EXPECT_EQ(out.find(std::string("Runtime ") + std::string(kFrontendApiBaseVar)), std::string::npos);
  EXPECT_EQ(env.get("ENABLE_NATIVE_MESSAGING"), "1");
  EXPECT_EQ(env.get(kLogFilterVar), "info");
  EXPECT_EQ(out.find("Runtime API_BASE_URL"), std::string::npos);
  EXPECT_NE(out.find("⚠️ Runtime ENABLE_NATIVE_MESSAGING not found, using compile-time value: 1\n"),
            std::string::npos);
  EXPECT_NE(out.find(fmt::format("⚠️ Runtime {} not found, using default: info\n", kLogFilterVar)),
            std::string::npos);
}

TEST(EnvironmentReport, ShowsTokensByLengthOnly) {
  FakeEnv env{{"API_BASE_URL", "https://x.example"}, {"ACCESS_TOKEN", "s3cr3t-value"}};
  const auto report = environment_report(env);
  EXPECT_EQ(report.find("s3cr3t"), std::string::npos);
  EXPECT_NE(report.find("✅ ACCESS_TOKEN: set (length 12)\n"), std::string::npos);
  EXPECT_NE(report.find("✅ API_BASE_URL: https://x.example\n"), std::string::npos);
  EXPECT_NE(report.find("➖ ENABLE_NATIVE_MESSAGING: not set\n"), std::string::npos);
  EXPECT_TRUE(report.starts_with("\n🔍 ENVIRONMENT VARIABLES DEBUG:\n================================\n"));
}

TEST(EnvironmentReport, TheServiceAddressIsShownWithoutUserInfoQueryOrFragment) {
  FakeEnv env{{"API_BASE_URL", "https://ann:s3cr3t@api.example:8443/base?token=t0k#frag"}};
  ::testing::internal::CaptureStdout();
  is_development_mode(env);
  const auto out = ::testing::internal::GetCapturedStdout() + environment_report(env);
  EXPECT_NE(out.find("🐛 Debug - API_BASE_URL: 'https://api.example:8443/base'\n"), std::string::npos) << out;
  EXPECT_NE(out.find("✅ API_BASE_URL: https://api.example:8443/base\n"), std::string::npos) << out;
  for (auto secret : {"ann", "s3cr3t", "t0k", "frag"}) EXPECT_EQ(out.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace velkorin
