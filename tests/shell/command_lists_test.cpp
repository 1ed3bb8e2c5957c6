// The command table declares each command once: its name, its arguments and
// the windows that may call it. The windows' grants and the page's list of
// commands (which the front end's fake bridge imports) are both made from it;
// these tests hold what they are made into to the dispatcher's own lookup and
// decoder, so neither can drift from what the program serves.
#include "core/commands/arguments.hpp"
#include "core/commands/command_table.hpp"
#include "page-commands/page_command_list.hpp"
#include "shell/access_control.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace velkorin {
namespace {

using commands::ArgKind;
using nlohmann::json;

const std::string kLabels[] = {"main", "countdown", "popup"};

bool declares(const commands::CommandInfo& info, std::string_view label) {
  return std::ranges::find(info.windows, label) != info.windows.end();
}

TEST(CommandLists, EachCommandIsGrantedOnceToTheWindowsItDeclares) {
  const auto acl = AccessControl::standard();
  for (const auto& info : commands::command_table())
    for (const auto& label : kLabels)
      EXPECT_EQ(acl.check(info.name, label, true).has_value(), declares(info, label)) << info.name << " " << label;
  // No own key is granted that the dispatcher does not serve, nor granted twice.
  for (const auto& [key, grants] : acl.grants()) {
    if (key.starts_with("plugin:")) continue;
    EXPECT_NE(commands::find_command(key), nullptr) << key << " is granted but no command";
    EXPECT_EQ(grants.size(), 1u) << key;
  }
}

// A value the decoder accepts for an argument of `kind`.
json sample(ArgKind kind) {
  switch (kind) {
    case ArgKind::U64:
    case ArgKind::I64:
    case ArgKind::OptI64: return 1;
    case ArgKind::Bool: return true;
    case ArgKind::Text:
    case ArgKind::OptText: return "x";
    default: return json::object();
  }
}

TEST(CommandLists, PageListIsWhatTheWindowsAreGrantedAndTheDecoderReads) {
  const auto acl = AccessControl::standard();
  const auto list = page_command_list();

  std::set<std::string> granted;
  for (const auto& [key, grants] : acl.grants())
    if (!key.starts_with("plugin:")) granted.insert(key);
  std::set<std::string> listed;
  for (const auto& [name, entry] : list.items()) listed.insert(name);
  EXPECT_EQ(listed, granted);

  for (const auto& [name, entry] : list.items()) {
    const auto* info = commands::find_command(name);
    ASSERT_NE(info, nullptr) << name;
    for (const auto& label : kLabels) {
      const bool listed_for = std::ranges::find(entry["windows"], json(label)) != entry["windows"].end();
      EXPECT_EQ(listed_for, acl.check(name, label, true).has_value()) << name << " " << label;
    }
    // The listed keys are every key the decoder reads, and each may be left
    // out exactly when the list calls it optional.
    json full = json::object();
    for (const auto& arg : info->args)
      if (!commands::is_injected(arg.kind)) full[std::string(arg.key)] = sample(arg.kind);
    ASSERT_TRUE(commands::decode_arguments(*info, commands::Payload{full})) << name;
    EXPECT_EQ(entry["args"].size(), full.size()) << name;
    for (const auto& arg : entry["args"]) {
      const auto key = arg["key"].get<std::string>();
      EXPECT_TRUE(full.contains(key)) << name << " " << key;
      auto without = full;
      without.erase(key);
      EXPECT_EQ(commands::decode_arguments(*info, commands::Payload{without}).has_value(), arg["optional"].get<bool>())
          << name << " " << key;
    }
  }
}

}  // namespace
}  // namespace velkorin
