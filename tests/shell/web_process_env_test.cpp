// The web process's settings from its environment: ours are added, a value
// the user set is kept, and other C library settings survive beside ours.
#include "core/platform/fake/fake_env.hpp"
#include "shell/web_engine.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

TEST(WebProcessEnv, AddsOursAndKeepsTheUsers) {
  struct Case {
    std::optional<std::string> given, expected;
  };
  const std::string ours = "glibc.malloc.mmap_threshold=131072";
  const Case cases[] = {
      {std::nullopt, ours},
      {"", ours},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + ours},
      {"glibc.malloc.mmap_threshold=65536", "glibc.malloc.mmap_threshold=65536"},
  };
  for (const auto& c : cases) {
    FakeEnv env{{"JSC_useDFGJIT", "true"}};
    if (c.given) env.set("GLIBC_TUNABLES", *c.given);
    prepare_web_process_env(env);
    EXPECT_EQ(env.get("GLIBC_TUNABLES"), c.expected) << c.given.value_or("(unset)");
    EXPECT_EQ(env.get("JSC_useDFGJIT"), "true");
    EXPECT_EQ(env.get("JSC_numberOfGCMarkers"), "1");
  }
}

}  // namespace
}  // namespace velkorin
