#include "core/activity/active_window.hpp"
#include "core/platform/fake/fake_foreground_window.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

TEST(ExecutableStem, LastComponentWithoutItsLastExtension) {
  const struct {
    const char* path;
    const char* stem;
  } cases[] = {
      {"C:/Program Files/tool.exe", "tool"},
      {"/opt/archive.tar.exe", "archive.tar"},
      {"/usr/bin/gedit", "gedit"},
      {"/home/me/.hidden", ".hidden"},
      {"/usr/bin/python3.11", "python3"},
      {"/usr/lib/app/", "app"},
      {"/", ""},
      {"/usr/..", ""},
      {"relative.bin", "relative"},
  };
  for (const auto& c : cases) EXPECT_EQ(executable_stem(c.path), c.stem) << c.path;
}

class ActiveWindowTest : public ::testing::Test {
protected:
  FakeForegroundWindow desktop;
  void SetUp() override {
    desktop.set_window(1, {"main.cpp - Editor", 100});
    desktop.set_executable(100, "/usr/share/code/code");
    desktop.set_active(1);
  }
};

TEST_F(ActiveWindowTest, TitleAndExecutableOfTheSameWindow) {
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"code", "main.cpp - Editor"}));
  EXPECT_EQ(get_active_process_name(desktop), "code");
}

TEST_F(ActiveWindowTest, UnknownWhereNothingCanBeDetermined) {
  const ActiveWindowInfo unknown{"Unknown", "Unknown"};

  desktop.set_active(std::nullopt);
  EXPECT_EQ(get_active_window(desktop), unknown);
  EXPECT_EQ(get_active_process_name(desktop), "Unknown");

  // An empty title hides the process even when it could be identified.
  desktop.set_window(2, {"", 100});
  desktop.set_active(2);
  EXPECT_EQ(get_active_window(desktop), unknown);
  EXPECT_EQ(get_active_process_name(desktop), "code");

  // The window vanished between the two reads.
  desktop.set_window(3, {std::nullopt, 100});
  desktop.set_active(3);
  EXPECT_EQ(get_active_window(desktop), unknown);

  // No owner recorded, or an owner that cannot be inspected: the title stays.
  desktop.set_window(4, {"Terminal", std::nullopt});
  desktop.set_active(4);
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "Terminal"}));
  desktop.set_window(5, {"Secret", 200});
  desktop.set_executable(200, std::nullopt);
  desktop.set_active(5);
  EXPECT_EQ(get_active_window(desktop), (ActiveWindowInfo{"Unknown", "Secret"}));
}

}  // namespace
}  // namespace velkorin
