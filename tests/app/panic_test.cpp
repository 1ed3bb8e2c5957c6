#include "core/app/panic.hpp"
#include "core/platform/files.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

namespace velkorin {
namespace {

// Each case runs in a child process (death test) that installs the hook itself.
TEST(PanicPath, AnUncaughtExceptionOnAnyThreadTakesTheExitStepsAndExitsOne) {
  EXPECT_EXIT(
      {
        install_panic_hook({.take_exit_steps = [] { std::fprintf(stderr, "exit steps taken\n"); }});
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      ::testing::ExitedWithCode(1),
      "❌ Application panicked: std::runtime_error: boom\n💥 Panic message: boom\nexit steps taken");
}

TEST(PanicPath, FatalSignalsOnlyDropTheLockFile) {
  testing::TempDir tmp;
  const auto lock = tmp / "x.lock";
  ASSERT_TRUE(write_file_atomic(lock, "1", 0600));
  EXPECT_EXIT(
      {
        install_panic_hook({});
        set_panic_lock_file(lock);
        ::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST(PanicPath, AnExplicitPanicNamesItsPlace) {
  EXPECT_EXIT(
      {
        install_panic_hook({});
        panic("unable to create thread with 8MiB stack");
      },
      ::testing::ExitedWithCode(1), "📍 Panic occurred in file '.*panic_test.cpp' at line [0-9]+");
}

}  // namespace
}  // namespace velkorin
