// The environment the engine's processes start with: our defaults where the
// user set nothing, and what the user set kept.
#include "core/platform/fake/fake_env.hpp"
#include "shell/web_engine.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velkorin {
namespace {

using Vars = std::map<std::string, std::string>;

struct EnvCase {
  const char* what;
  Vars before;
  Vars after;  // what the variables the preparation looks at hold after it: a missing one is unset
};

const Vars kDefaults{{"JSC_useJIT", "false"}, {"JSC_numberOfGCMarkers", "1"}};

Vars with(Vars vars, const Vars& changes) {
  for (const auto& [name, value] : changes) vars[name] = value;
  return vars;
}

class WebEngineEnv : public ::testing::TestWithParam<EnvCase> {};

TEST_P(WebEngineEnv, SetsOurDefaultsAndKeepsTheUsersChoice) {
  FakeEnv env;
  for (const auto& [name, value] : GetParam().before) env.set(name, value);
  prepare_web_process_env(env);
  for (const auto& [name, ignored] : kDefaults) {
    const auto expected = GetParam().after.find(name);
    EXPECT_EQ(env.get(name), expected == GetParam().after.end() ? std::nullopt : std::optional(expected->second))
        << GetParam().what << ": " << name;
  }
}

const EnvCase kCases[] = {
    {"nothing set", {}, kDefaults},
    {"the user's script engine settings",
     {{"JSC_useJIT", "true"}, {"JSC_numberOfGCMarkers", "4"}},
     with(kDefaults, {{"JSC_useJIT", "true"}, {"JSC_numberOfGCMarkers", "4"}})},
};

INSTANTIATE_TEST_SUITE_P(Cases, WebEngineEnv, ::testing::ValuesIn(kCases));

// The C library's settings are one variable: ours joins the user's others and
// yields to their own threshold.
TEST(WebEngineEnvTunables, AddsTheThresholdBesideTheUsersSettings) {
  const std::string ours = "glibc.malloc.mmap_threshold=131072";
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ours},
      {"", ours},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + ours},
      {"glibc.malloc.mmap_threshold=65536", "glibc.malloc.mmap_threshold=65536"},
  };
  for (const auto& [given, expected] : cases) {
    FakeEnv env;
    if (given) env.set("GLIBC_TUNABLES", *given);
    prepare_web_process_env(env);
    EXPECT_EQ(env.get("GLIBC_TUNABLES"), expected) << given.value_or("(unset)");
  }
}

}  // namespace
}  // namespace velkorin
