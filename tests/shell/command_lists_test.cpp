// The command table is the one list of command names. The windows' permission
// and the front end's fake bridge each keep their own list of what a page may
// call; these tests hold both to the table, so a command added, renamed or
// dropped in one place and not the others fails here.
#include "core/commands/command_table.hpp"
#include "core/platform/files.hpp"
#include "shell/access_control.hpp"
#include "support/fixtures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace velkorin {
namespace {

using Names = std::set<std::string, std::less<>>;

// Keys of the program's own permission that no command serves: window
// operations of the permission's format and names the page calls that have no
// body (the dispatcher answers them "Command … not found").
const Names kGrantedWithoutCommand = {"create",
                                      "center",
                                      "setAlwaysOnTop",
                                      "skipTaskbar",
                                      "ignoreCursorEvents",
                                      "close",
                                      "open_countdown_window",
                                      "debug_token_validation",
                                      "debug_sync_flow",
                                      "debug_file_sync"};
// Commands served to the program's other callers but granted to no window.
const Names kNotForPages = {"get_sync_stats", "store_activity_data", "update_sync_config"};

Names table_names() {
  Names names;
  for (const auto& info : commands::command_table()) names.emplace(info.name);
  return names;
}

// The command keys (not the shell's own operations) the permission grants.
Names granted_names(const AccessControl& acl) {
  Names names;
  for (const auto& [key, grants] : acl.grants())
    if (!key.starts_with("plugin:")) names.insert(key);
  return names;
}

// The words of the string literals of `const <name> = new Set(...)` in the
// fake bridge's source, up to its `.split(`.
Names fake_bridge_set(const std::string& source, std::string_view name) {
  const auto start = source.find("const " + std::string(name) + " = new Set(");
  if (start == std::string::npos) return {};
  const auto end = source.find(".split(", start);
  std::string words;
  for (auto open = source.find('"', start); open < end; open = source.find('"', open)) {
    const auto close = source.find('"', open + 1);
    words += source.substr(open + 1, close - open - 1);
    open = close + 1;
  }
  Names names;
  std::istringstream in(words);
  for (std::string word; in >> word;) names.insert(word);
  return names;
}

// The names of `a` that `b` lacks, for a readable failure.
std::string lacking(const Names& a, const Names& b) {
  std::string out;
  for (const auto& name : a)
    if (!b.contains(name)) out += name + " ";
  return out;
}

TEST(CommandLists, WindowPermissionGrantsEveryCommandMeantForPages) {
  const auto acl = AccessControl::standard();
  const auto table = table_names();
  for (const auto& name : table) {
    const bool for_pages = !kNotForPages.contains(name);
    EXPECT_EQ(acl.check(name, "main", true).has_value(), for_pages) << name;
    EXPECT_EQ(acl.check(name, "countdown", true).has_value(), for_pages) << name;
  }
  for (const auto& name : granted_names(acl)) {
    EXPECT_TRUE(table.contains(name) || kGrantedWithoutCommand.contains(name))
        << name << " is granted to the windows but is no command";
    EXPECT_TRUE(acl.check(name, "main", true) && acl.check(name, "countdown", true)) << name;
  }
  for (const auto& name : kGrantedWithoutCommand) {
    EXPECT_FALSE(table.contains(name)) << name;
    EXPECT_TRUE(acl.check(name, "main", true)) << name;
  }
  for (const auto& name : kNotForPages) EXPECT_TRUE(table.contains(name)) << name;
}

TEST(CommandLists, FrontEndFakeBridgeGrantsAndServesWhatTheProgramDoes) {
  const auto path =
      velkorin::testing::fixtures_dir().parent_path().parent_path() / "frontend" / "test" / "fakeBridge.ts";
  const auto source = read_file(path);
  ASSERT_TRUE(source) << source.error();
  const auto granted = fake_bridge_set(*source, "GRANTED");
  const auto not_served = fake_bridge_set(*source, "NOT_SERVED");
  ASSERT_FALSE(granted.empty()) << "no GRANTED set found in " << path;

  const auto permission = granted_names(AccessControl::standard());
  EXPECT_EQ(lacking(permission, granted), "") << "granted by the program, refused by the fake bridge";
  EXPECT_EQ(lacking(granted, permission), "") << "granted by the fake bridge, refused by the program";
  const auto table = table_names();
  Names unserved;
  for (const auto& name : granted)
    if (!table.contains(name)) unserved.insert(name);
  EXPECT_EQ(lacking(unserved, not_served), "") << "no command in the program, served by the fake bridge";
  EXPECT_EQ(lacking(not_served, unserved), "") << "served by the program, refused by the fake bridge";
}

}  // namespace
}  // namespace velkorin
