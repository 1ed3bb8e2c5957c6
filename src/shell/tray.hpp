#pragma once
// The tray icon: Show, Hide, an empty disabled entry, Quit; the icon's
// secondary activation toggles the main window.
#include "shell/app_context.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace velkorin {

struct TrayActions {
  std::function<void(const std::string& id)> menu;  // "show", "hide", "quit"
  std::function<void()> toggle;
};

class Tray {
public:
  // `icon_dir` receives the icon as a PNG: the indicator takes icons by file.
  static std::expected<std::unique_ptr<Tray>, std::string> create(const AppContext& context,
                                                                  const std::filesystem::path& icon_dir,
                                                                  TrayActions actions);
  ~Tray();

  struct Impl;

private:
  Tray() = default;
  Impl* impl_ = nullptr;
};

}  // namespace velkorin
