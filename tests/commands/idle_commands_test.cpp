#include "support/command_harness.hpp"

#include "core/commands/idle_commands.hpp"
#include "core/platform/fake/fake_idle_probe.hpp"

#include <gtest/gtest.h>

namespace velkorin::commands {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::CommandHarness;

struct IdleCommandsTest : ::testing::Test {
  IdleCommandsTest() { attach_idle_commands(h.registry, probe); }
  FakeIdleProbe probe;
  CommandHarness h;
};

// The page compares the answer with its own last input, in milliseconds.
TEST_F(IdleCommandsTest, AnswersTheDesktopsIdleTimeAsItIsNow) {
  probe.set_idle(0ms);
  EXPECT_EQ(h.value("get_system_idle_ms"), json(0));
  probe.set_idle(4min + 1500ms);
  EXPECT_EQ(h.value("get_system_idle_ms"), json(241'500));
  probe.set_idle(-5ms);  // never a negative count, whatever the server's clock did
  EXPECT_EQ(h.value("get_system_idle_ms"), json(0));
}

// A failed probe is a failed call, never an idle time of 0 that would keep tracking alive.
TEST_F(IdleCommandsTest, FailsWhenTheDesktopCannotTell) {
  probe.fail("X screen-saver extension missing");
  EXPECT_EQ(h.value("get_system_idle_ms"),
            json({{"failed", "Idle time unavailable: X screen-saver extension missing"}}));
}

}  // namespace
}  // namespace velkorin::commands
