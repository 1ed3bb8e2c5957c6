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
  EXPECT_FALSE(h.state.USER_STATE.copy());
  EXPECT_EQ(h.value("set_login_status", json{{"value", false}, {"user", nullptr}}), nullptr)
      << "signing out still works";
}

}  // namespace
}  // namespace velkorin::commands
