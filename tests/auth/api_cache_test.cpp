#include "core/auth/api_cache.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/store/sqlite.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>

using namespace velkorin;
using namespace velkorin::auth;
using namespace std::chrono_literals;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

class ApiCacheTest : public ::testing::Test {
protected:
  std::int64_t rows(const char* table) {
    auto db = sqlite::Connection::open(Folders::rooted_at(dir.path()).data() / "api_cache.db");
    auto stmt = db->prepare(std::string("SELECT COUNT(*) FROM ") + table);
    (void)stmt->step();
    return stmt->get_int64(0).value();
  }

  velkorin::testing::TempDir dir;
  FakeClock clock;
  ApiCache cache{Folders::rooted_at(dir.path()), clock};
};

TEST_F(ApiCacheTest, FirstLoadCreatesEverythingAndReportsAbsent) {
  CaptureStdout();
  auto loaded = cache.load(CacheKind::Projects, 5);
  const auto log = GetCapturedStdout();
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(*loaded);
  EXPECT_NE(log.find("ℹ️ No projects cache found for user_id: 5\n"), std::string::npos);
  EXPECT_EQ(rows("api_cache_me") + rows("api_cache_breaks"), 0);
  struct stat info {};
  ASSERT_EQ(::stat((Folders::rooted_at(dir.path()).data() / "api_cache.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ApiCacheTest, EntriesLiveSevenDaysAndStayUntilPurged) {
  const std::string data = "{\"id\": 1, \"name\": \"Ünïcode\"}\n";
  ASSERT_TRUE(cache.store(CacheKind::Me, -3, data));
  CaptureStdout();
  EXPECT_EQ(cache.load(CacheKind::Me, -3).value()->data, data);
  clock.advance(1s);
  EXPECT_TRUE(cache.load(CacheKind::Me, -3).value());
  clock.advance(std::chrono::seconds(kApiCacheLifetime - 1));
  EXPECT_TRUE(cache.load(CacheKind::Me, -3).value()) << "valid while expires_at equals now";
  std::string log = GetCapturedStdout();
  EXPECT_NE(log.find("✅ /me cache found (expires in 168 hours)\n"), std::string::npos);
  EXPECT_NE(log.find("✅ /me cache found (expires in 167 hours)"), std::string::npos);
  EXPECT_NE(log.find("✅ /me cache found (expires in 0 hours)"), std::string::npos);

  clock.advance(1s);
  CaptureStdout();
  EXPECT_FALSE(cache.load(CacheKind::Me, -3).value());
  log = GetCapturedStdout();
  EXPECT_NE(log.find("⚠️ /me cache expired (expired at: "), std::string::npos);
  EXPECT_EQ(rows("api_cache_me"), 1);

  ASSERT_TRUE(cache.store(CacheKind::Breaks, 1, "fresh"));
  EXPECT_EQ(cache.purge_expired_caches().value(), 1u);
  EXPECT_EQ(cache.purge_expired_caches().value(), 0u);
  EXPECT_EQ(rows("api_cache_breaks"), 1);

  ASSERT_TRUE(cache.store(CacheKind::Me, -3, "again"));
  EXPECT_EQ(cache.load(CacheKind::Me, -3).value()->data, "again") << "a new save starts the seven days again";
}

TEST_F(ApiCacheTest, KindsAndUsersAreIndependent) {
  for (auto kind : {CacheKind::Me, CacheKind::Projects, CacheKind::Breaks}) {
    ASSERT_TRUE(cache.store(kind, 1, "one"));
    ASSERT_TRUE(cache.store(kind, 2, "two"));
  }
  ASSERT_TRUE(cache.store(CacheKind::Me, 1, ""));
  EXPECT_EQ(cache.load(CacheKind::Me, 1).value()->data, "");
  ASSERT_TRUE(cache.remove(CacheKind::Me, 1));
  ASSERT_TRUE(cache.remove(CacheKind::Me, 99)) << "deleting nothing succeeds";
  EXPECT_FALSE(cache.load(CacheKind::Me, 1).value());
  EXPECT_EQ(cache.load(CacheKind::Projects, 1).value()->data, "one");
  EXPECT_EQ(cache.load(CacheKind::Me, 2).value()->data, "two");
  EXPECT_EQ(rows("api_cache_me"), 1);
}

TEST_F(ApiCacheTest, AnUncreatableDataFolderFailsEveryOperationSilently) {
  ASSERT_TRUE(std::filesystem::create_directories(dir.path() / "share"));
  // The data folder's parent is a file: nothing can be created below it.
  std::filesystem::create_directories(Folders::rooted_at(dir.path()).data().parent_path().parent_path());
  { std::ofstream(Folders::rooted_at(dir.path()).data().parent_path()) << "x"; }
  CaptureStdout();
  auto stored = cache.store(CacheKind::Me, 1, "x");
  auto purged = cache.purge_expired_caches();
  EXPECT_EQ(GetCapturedStdout(), "");
  ASSERT_FALSE(stored);
  EXPECT_TRUE(stored.error().starts_with("Failed to create data directory: ")) << stored.error();
  EXPECT_FALSE(purged);
}

}  // namespace
