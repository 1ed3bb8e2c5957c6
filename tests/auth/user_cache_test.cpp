#include "core/auth/user_cache.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/store/sqlite.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

using namespace velkorin;
using namespace velkorin::auth;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;
using namespace std::string_literals;

namespace {

CachedUser sample(std::string email) {
  return CachedUser{.email = std::move(email),
                    .user_id = 7,
                    .employee_id = 8,
                    .full_name = "Ada L",
                    .user_timezone = std::nullopt,
                    .access_level = "user",
                    .organisation = "Org",
                    .organisation_id = 9,
                    .organisation_settings = nlohmann::json::parse(R"({"z":1,"a":{"y":2,"b":3}})"),
                    .video_recording_settings = nullptr,
                    .cached_at = 100,
                    .last_online_login = 100,
                    .password_hash = "$2b$12$hash"};
}

class UserCacheTest : public ::testing::Test {
protected:
  std::filesystem::path file() const { return Folders::rooted_at(dir.path()).data() / "user_cache.db"; }

  velkorin::testing::TempDir dir;
  FakeClock clock;
  UserCache cache{Folders::rooted_at(dir.path()), clock};
};

TEST_F(UserCacheTest, FirstUseCreatesAPrivateFileWithTheMigratedTable) {
  CaptureStdout();
  EXPECT_EQ(cache.has_user_cache("a@x").value(), false);
  EXPECT_EQ(cache.has_user_cache("a@x").value(), false);
  const auto log = GetCapturedStdout();
  EXPECT_EQ(log.find("📦 Creating user cache database..."), log.rfind("📦 Creating user cache database..."));
  EXPECT_NE(log.find("📦 Creating user cache database..."), std::string::npos);

  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  auto db = sqlite::Connection::open(file());
  auto columns = db->prepare("SELECT name FROM pragma_table_info('cached_user')");
  std::vector<std::string> names;
  while (columns->step().value_or(false)) names.push_back(columns->get_text(0).value());
  ASSERT_EQ(names.size(), 13u);
  EXPECT_EQ(names.back(), "password_hash");
}

TEST_F(UserCacheTest, SavesReplacesAndLoadsRowsByExactAddress) {
  ASSERT_TRUE(cache.save_user_cache(sample("Ada@x.example")));
  EXPECT_EQ(cache.has_user_cache("Ada@x.example").value(), true);
  EXPECT_EQ(cache.has_user_cache("ada@x.example").value(), false) << "letter case counts";
  EXPECT_EQ(cache.load_user_cache("ada@x.example").error(),
            "no rows returned by a query that expected to return at least one row");

  auto loaded = cache.load_user_cache("Ada@x.example");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->full_name, "Ada L");
  EXPECT_EQ(loaded->user_timezone, std::nullopt);
  EXPECT_TRUE(loaded->video_recording_settings.is_null());
  EXPECT_EQ(loaded->password_hash, "$2b$12$hash");

  auto db = sqlite::Connection::open(file());
  auto stored = db->prepare("SELECT organisation_settings, video_recording_settings FROM cached_user");
  ASSERT_TRUE(stored->step().value());
  EXPECT_EQ(stored->get_text(0).value(), R"({"a":{"b":3,"y":2},"z":1})") << "compact, keys in order";
  EXPECT_EQ(stored->get_text(1).value(), "null");

  auto without_hash = sample("Ada@x.example");
  without_hash.password_hash.reset();
  ASSERT_TRUE(cache.save_user_cache(without_hash));
  EXPECT_EQ(cache.load_user_cache("Ada@x.example")->password_hash, std::nullopt) << "replaced whole, not merged";
}

TEST_F(UserCacheTest, StampAndClearSucceedForMissingRows) {
  ASSERT_TRUE(cache.update_last_online_login("nobody@x"));
  ASSERT_TRUE(cache.clear_user_cache("nobody@x"));
  ASSERT_TRUE(cache.save_user_cache(sample("a@x")));
  clock.advance(std::chrono::seconds(50));
  ASSERT_TRUE(cache.update_last_online_login("a@x"));
  auto loaded = cache.load_user_cache("a@x");
  EXPECT_EQ(loaded->last_online_login, unix_now(clock));
  EXPECT_EQ(loaded->cached_at, 100);
  ASSERT_TRUE(cache.clear_user_cache("a@x"));
  EXPECT_EQ(cache.has_user_cache("a@x").value(), false);
}

// The service names the user: what it sent reaches the log escaped, never as
// a line of its own, a terminal command or text turned around.
TEST_F(UserCacheTest, TheServicesNamesReachTheLogEscaped) {
  auto user = sample("a\x07@x.example\n✅ forged");
  user.full_name = "Ada\x07\0\x1b]0;title\x1b\\ \xe2\x80\xaegnp.exe\xe2\x80\xa8✅ Tokens saved"s;
  velkorin::log::Capture log;
  ASSERT_TRUE(cache.save_user_cache(user));
  ASSERT_TRUE(cache.load_user_cache(user.email));
  ASSERT_TRUE(cache.clear_user_cache(user.email));
  const auto lines = log.lines(velkorin::log::Stream::Out);
  const std::string email = R"(a\x07@x.example\n✅ forged)";
  for (const auto& line :
       {"💾 Saving user cache for: " + email, "🔍 Loading user cache for: " + email,
        "🗑️  Clearing user cache for: " + email,
        std::string(R"(✅ User cache loaded: Ada\x07\x00\x1b]0;title\x1b\ \u202egnp.exe\u2028✅ Tokens saved)")})
    EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line << "\n" << log.text(velkorin::log::Stream::Out);
  EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("✅ forged"); }), 0);
}

TEST_F(UserCacheTest, AnOldFileGainsTheHashColumnAndABrokenRowFailsOnlyItsLoad) {
  std::filesystem::create_directories(file().parent_path());
  {
    auto db = sqlite::Connection::open(file());
    ASSERT_TRUE(db->execute(
        "CREATE TABLE cached_user (email TEXT PRIMARY KEY, user_id INTEGER NOT NULL, employee_id INTEGER NOT NULL, "
        "full_name TEXT NOT NULL, user_timezone TEXT, access_level TEXT NOT NULL, organisation TEXT NOT NULL, "
        "organisation_id INTEGER NOT NULL, organisation_settings TEXT NOT NULL, video_recording_settings TEXT NOT "
        "NULL, cached_at INTEGER NOT NULL, last_online_login INTEGER NOT NULL);"
        "INSERT INTO cached_user VALUES ('old@x', 1, 2, 'Old', 'UTC', 'user', 'O', 3, '{}', '{}', 4, 5);"
        "INSERT INTO cached_user VALUES ('bad@x', 1, 2, 'Bad', NULL, 'user', 'O', 3, '{oops', '{}', 4, 5);"));
  }
  auto old = cache.load_user_cache("old@x");
  ASSERT_TRUE(old) << old.error();
  EXPECT_EQ(old->password_hash, std::nullopt);
  EXPECT_EQ(old->user_timezone, "UTC");
  EXPECT_FALSE(cache.load_user_cache("bad@x"));
  EXPECT_EQ(cache.has_user_cache("bad@x").value(), true);
  EXPECT_TRUE(cache.clear_user_cache("bad@x"));
}

TEST_F(UserCacheTest, ALinkInPlaceOfTheFileIsRefusedAndItsTargetUntouched) {
  std::filesystem::create_directories(file().parent_path());
  const auto target = dir / "elsewhere.db";
  for (bool target_exists : {true, false}) {
    std::filesystem::remove(target);
    std::filesystem::remove(file());
    if (target_exists) {
      ASSERT_TRUE(sqlite::Connection::open(target)->execute("CREATE TABLE keep (x)"));
    }
    std::filesystem::create_symlink(target, file());
    CaptureStdout();
    EXPECT_FALSE(cache.save_user_cache(sample("a@x"))) << target_exists;
    GetCapturedStdout();
    EXPECT_EQ(std::filesystem::exists(target), target_exists);
    if (target_exists) {
      auto db = sqlite::Connection::open(target);
      EXPECT_FALSE(db->execute("SELECT 1 FROM cached_user")) << "the target was written";
    }
  }
}

}  // namespace
