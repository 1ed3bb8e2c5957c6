#include "core/store/db.hpp"
#include "core/platform/private_dir.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace velkorin::db {
namespace {

using velkorin::testing::query_rows;
using velkorin::testing::TempDir;

std::string init_printing(PoolSlot& slot, const Folders& folders, DbResult<void>& result) {
  ::testing::internal::CaptureStdout();
  result = init_db(slot, folders);
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(InitDb, CreatesFolderAndDatabaseThenPublishesThePool) {
  for (bool development : {false, true}) {
    TempDir tmp;
    const Folders folders = Folders::rooted_at(tmp.path(), development);
    const auto path = folders.data_home / (development ? "Velkorin-Dev" : "Velkorin") / "velkorin.db";
    PoolSlot slot;
    DbResult<void> result;
    const std::string out = init_printing(slot, folders, result);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(out.find("🗄️  Database path: " + path.string() + "\n"), std::string::npos);
    EXPECT_TRUE(out.ends_with("🗄️  Schema migrations complete\n✅ Database initialised successfully\n")) << out;
    auto c = connect(slot);
    ASSERT_TRUE(c);
    EXPECT_EQ(query_rows(**c, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{"7"});
  }
}

TEST(InitDb, SecondCallFailsAndTheFirstPoolKeepsServing) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, folders, result);
  ASSERT_TRUE(result);
  sqlite::Pool* first = slot.pool();

  init_printing(slot, folders, result);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, DbErrorKind::AlreadyInitialised);
  EXPECT_EQ(result.error().display(), "Database already initialised");
  EXPECT_EQ(slot.pool(), first);
  EXPECT_TRUE(connect(slot));
}

TEST(InitDb, GarbageFileFailsAndLeavesEveryLaterCallWithThePoolError) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  std::filesystem::create_directories(folders.app_data());
  std::ofstream(folders.app_data() / "velkorin.db") << std::string(4096, 'x');
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, folders, result);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, DbErrorKind::Database);
  EXPECT_TRUE(result.error().display().starts_with("SQLite error: ")) << result.error().display();
  EXPECT_EQ(slot.pool(), nullptr);

  for (int i = 0; i < 2; ++i) {
    auto c = connect(slot);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().kind, DbErrorKind::Config);
    EXPECT_EQ(c.error().display(), "Config error: DB pool not initialised — call db::init_db() at startup");
  }
}

// SQLite alone says only "unable to open database file": the failure names
// the file and what is wrong with it, and the slot keeps it for the sign-in.
TEST(InitDb, AStoreThatCannotBeOpenedSaysWhatIsWrongAndWhere) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string error;  // after the store's path
  } cases[] = {
      {"a link", [](const auto& db) { std::filesystem::create_symlink(db.parent_path() / "elsewhere.db", db); },
       " is a symbolic link, which the store never follows"},
      {"a folder", [](const auto& db) { std::filesystem::create_directory(db); }, " is not a regular file"},
      {"not a database", [](const auto& db) { std::ofstream(db) << std::string(4096, 'x'); },
       ": file is not a database"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    const Folders folders = Folders::rooted_at(tmp.path());
    std::filesystem::create_directories(folders.app_data());
    const auto db = folders.app_data() / "velkorin.db";
    c.make(db);
    PoolSlot slot;
    DbResult<void> result;
    init_printing(slot, folders, result);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().display(), "SQLite error: " + db.string() + c.error) << c.what;
    EXPECT_EQ(slot.failure(), result.error().display()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folders.app_data() / "elsewhere.db")) << c.what;
  }
}

// SQLite refuses a link anywhere in the store's path. The folders above the
// program's own are the user's (a home reached through a link, a data folder
// linked to another disk): prepared as the program prepares them, the store
// opens there; a link inside the program's folder stays refused.
TEST(InitDb, LinksAboveTheProgramsFolderAreTheUsersAndLinksInsideItAreRefused) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    fs::path linked;  // below the temporary folder: made a link to "elsewhere"
    fs::path store;   // where the store lands below "elsewhere"
  } cases[] = {
      {"the home", "home", ".local/share/Velkorin/velkorin.db"},
      {"the data folder", "home/.local/share", "Velkorin/velkorin.db"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    fs::create_directories((tmp / c.linked).parent_path());
    fs::create_directories(tmp / "elsewhere");
    fs::create_directory_symlink(tmp / "elsewhere", tmp / c.linked);
    Folders folders = Folders::rooted_at(tmp.path());
    folders.data_home = tmp / "home/.local/share";
    auto app_data = prepare_app_data_dir(folders.app_data());
    ASSERT_TRUE(app_data) << c.what << ": " << app_data.error();
    folders.data_home = app_data->parent_path();
    PoolSlot slot;
    DbResult<void> result;
    init_printing(slot, folders, result);
    ASSERT_TRUE(result) << c.what << ": " << result.error().display();
    EXPECT_TRUE(fs::is_regular_file(tmp / "elsewhere" / c.store)) << c.what;
    EXPECT_FALSE(slot.failure()) << c.what;
  }

  // Inside the program's folder a link is refused, its target left untouched.
  TempDir tmp;
  fs::create_directories(tmp / "elsewhere");
  Folders folders = Folders::rooted_at(tmp.path());
  ASSERT_TRUE(prepare_app_data_dir(folders.app_data()));
  fs::create_symlink(tmp / "elsewhere/velkorin.db", folders.app_data() / "velkorin.db");
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, folders, result);
  ASSERT_FALSE(result);
  EXPECT_EQ(slot.failure(), "SQLite error: " + (folders.app_data() / "velkorin.db").string() +
                                " is a symbolic link, which the store never follows");
  EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
}

TEST(InitDb, FolderThatCannotBeCreatedIsAnIoError) {
  TempDir tmp;
  Folders folders = Folders::rooted_at(tmp.path());
  std::ofstream(tmp / "data") << "a file where the folder should be";
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, folders, result);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, DbErrorKind::Io);
  // It names the folder in the way.
  EXPECT_TRUE(result.error().display().starts_with("IO error: ")) << result.error().display();
  EXPECT_NE(result.error().display().find((tmp / "data").string()), std::string::npos) << result.error().display();
}

TEST(InitDb, NoApplicationDataFolderIsAConfigError) {
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, Folders{}, result);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Config error: Failed to get data directory");
}

TEST(DbError, DisplayTexts) {
  EXPECT_EQ(DbError::config("abc").display(), "Config error: abc");
  EXPECT_EQ(DbError::io(std::make_error_code(std::errc::permission_denied)).display(), "IO error: Permission denied");
  EXPECT_EQ(DbError::json("bad").display(), "JSON error: bad");
  EXPECT_EQ(DbError::database({SQLITE_BUSY, "database is locked"}).display(), "SQLite error: database is locked");
}

// What a copy of the store file alone, without its log, holds of table `kept`.
std::vector<std::string> kept_in_file_alone(const std::filesystem::path& store, const std::filesystem::path& scratch) {
  const auto copy = scratch / "copy.db";
  std::filesystem::copy_file(store, copy, std::filesystem::copy_options::overwrite_existing);
  auto db = sqlite::Connection::open(copy, SQLITE_OPEN_READONLY);
  if (!db) return {"cannot open: " + db.error().message};
  if (query_rows(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'kept'") != std::vector<std::string>{"1"})
    return {};
  return query_rows(*db, "SELECT x FROM kept");
}

TEST(Checkpoint, FoldsTheLogIntoTheStoreFileAndAReaderItCannotWaitForLeavesTheLogAsSafe) {
  TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  const auto store = folders.data_home / "Velkorin" / "velkorin.db";
  PoolSlot slot;
  DbResult<void> result;
  init_printing(slot, folders, result);
  ASSERT_TRUE(result) << result.error().display();
  auto writer = connect(slot);
  ASSERT_TRUE(writer);
  ASSERT_TRUE((*writer)->execute("CREATE TABLE kept(x TEXT); INSERT INTO kept VALUES ('day')"));
  EXPECT_TRUE(kept_in_file_alone(store, tmp.path()).empty()) << "the write waits in the log";

  // A reader still on an older snapshot: the log cannot be emptied under it.
  auto reader = connect(slot);
  ASSERT_TRUE(reader);
  ASSERT_TRUE((*reader)->execute("BEGIN"));
  EXPECT_EQ(query_rows(**reader, "SELECT x FROM kept"), std::vector<std::string>{"day"});
  ASSERT_TRUE((*writer)->execute("INSERT INTO kept VALUES ('evening')"));
  const auto busy = checkpoint(slot, std::chrono::milliseconds(50));
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().sqlite_code & 0xff, SQLITE_BUSY) << busy.error().display();
  EXPECT_EQ(query_rows(**writer, "SELECT x FROM kept ORDER BY x"), (std::vector<std::string>{"day", "evening"}));

  ASSERT_TRUE((*reader)->execute("COMMIT"));
  ASSERT_TRUE(checkpoint(slot));
  EXPECT_EQ(std::filesystem::file_size(store.string() + "-wal"), 0u);
  auto alone = kept_in_file_alone(store, tmp.path());
  std::ranges::sort(alone);
  EXPECT_EQ(alone, (std::vector<std::string>{"day", "evening"}));
}

TEST(PoolSlot, ConcurrentPublishersHaveExactlyOneWinner) {
  TempDir tmp;
  PoolSlot slot;
  std::vector<std::unique_ptr<sqlite::Pool>> pools;
  for (int i = 0; i < 8; ++i) pools.push_back(std::move(*open_pool(tmp / "db")));
  std::atomic<int> winners = 0;
  std::vector<std::thread> threads;
  for (auto& pool : pools) threads.emplace_back([&] { winners += slot.publish(pool) ? 1 : 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(std::count(pools.begin(), pools.end(), nullptr), 1);
}

}  // namespace
}  // namespace velkorin::db
