#include "core/platform/autostart.hpp"
#include "support/temp_dir.hpp"

#include "core/platform/files.hpp"

#include <gtest/gtest.h>

using namespace velkorin;

namespace {

TEST(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
  velkorin::testing::TempDir dir;
  auto autostart = make_xdg_autostart(dir.path(), "velkorin", "/opt/Velkorin App/bin/velkorin");
  EXPECT_EQ(autostart->is_enabled().value_or(true), false);
  ASSERT_TRUE(autostart->disable()) << "disabling twice is fine";

  ASSERT_TRUE(autostart->enable());
  EXPECT_EQ(autostart->is_enabled().value_or(false), true);
  const auto entry = read_file(dir / "autostart/velkorin.desktop");
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  EXPECT_NE(entry->find("Exec=\"/opt/Velkorin App/bin/velkorin\"\n"), std::string::npos);

  ASSERT_TRUE(autostart->disable());
  EXPECT_EQ(autostart->is_enabled().value_or(true), false);
}

TEST(XdgAutostart, AnEntrySwitchedOffByTheDesktopCountsAsDisabled) {
  velkorin::testing::TempDir dir;
  auto autostart = make_xdg_autostart(dir.path(), "velkorin", "/usr/bin/velkorin");
  ASSERT_TRUE(autostart->enable());
  auto content = read_file(dir / "autostart/velkorin.desktop");
  ASSERT_TRUE(write_file_atomic(dir / "autostart/velkorin.desktop", *content + "Hidden=true\n"));
  EXPECT_EQ(autostart->is_enabled().value_or(true), false);
}

TEST(XdgAutostart, QuotesAndEscapesTheProgramPath) {
  velkorin::testing::TempDir dir;
  auto autostart = make_xdg_autostart(dir.path(), "velkorin", "/home/u/100%$x/velkorin");
  ASSERT_TRUE(autostart->enable());
  const auto entry = read_file(dir / "autostart/velkorin.desktop");
  EXPECT_NE(entry->find("Exec=\"/home/u/100%%\\\\$x/velkorin\"\n"), std::string::npos) << *entry;
  EXPECT_FALSE(make_xdg_autostart(dir.path(), "velkorin", "/tmp/a\nb")->enable());
}

}  // namespace
