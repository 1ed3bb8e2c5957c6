#include "support/command_harness.hpp"

#include "core/commands/core_commands.hpp"
#include "core/model/user_state.hpp"
#include "core/store/db.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkorin::commands {
namespace {

using nlohmann::json;

// A program whose store could not be opened would look signed in and keep
// nothing: the sign-in is refused with the store's own failure instead.
TEST(StoreFailure, SigningInIsRefusedWithWhatIsWrongWithTheStore) {
  testing::CommandHarness h;
  attach_core_commands(h.registry);
  velkorin::testing::TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  std::filesystem::create_directories(folders.app_data());
  const auto store = folders.app_data() / "velkorin.db";
  std::filesystem::create_symlink(tmp / "elsewhere.db", store);
  ::testing::internal::CaptureStdout();
  ASSERT_FALSE(db::init_db(h.db, folders));
  ::testing::internal::GetCapturedStdout();

  const json user{{"id", "5"},
                  {"userId", 5},
                  {"fullName", "Ann"},
                  {"email", "ann@example.org"},
                  {"accessLevel", "user"},
                  {"organisation", "Org"},
                  {"organisationId", 7}};
  EXPECT_EQ(h.value("set_login_status", json{{"value", true}, {"user", user}}),
            json({{"failed", "The local store could not be opened, so nothing could be recorded: SQLite error: " +
                                 store.string() + " is a symbolic link, which the store never follows"}}));
  EXPECT_EQ(h.value("is_logged_in"), false);
  EXPECT_FALSE(h.state.user_state.copy());
  EXPECT_EQ(h.value("set_login_status", json{{"value", false}, {"user", nullptr}}), nullptr)
      << "signing out still works";
}

// Every screen says from the start why nothing can be kept: the pages hear it
// when the opening fails, and a page loaded later asks.
TEST(StoreFailure, ThePagesAreToldWhyNothingCanBeKept) {
  testing::CommandHarness h;
  attach_core_commands(h.registry);
  h.state.storage_news.attach(h.app);
  const json room{{"full", false}, {"message", nullptr}};
  EXPECT_EQ(h.value("get_storage_status"), room) << "not opened yet is not a failure";
  velkorin::testing::TempDir tmp;
  const Folders folders = Folders::rooted_at(tmp.path());
  std::filesystem::create_directories(folders.app_data() / "velkorin.db");
  ::testing::internal::CaptureStdout();
  ASSERT_FALSE(db::init_db(h.db, folders));
  ::testing::internal::GetCapturedStdout();
  h.state.storage_news.store_failed();

  const json unavailable{
      {"full", false},
      {"message", "The local store could not be opened, so nothing could be recorded: SQLite error: " +
                      (folders.app_data() / "velkorin.db").string() + " is not a regular file"}};
  ASSERT_EQ(h.app.events().size(), 1u);
  EXPECT_EQ(h.app.events()[0].name, "storage-status");
  EXPECT_EQ(json::parse(h.app.events()[0].payload_json), unavailable);
  EXPECT_EQ(h.value("get_storage_status"), unavailable);
}

}  // namespace
}  // namespace velkorin::commands
