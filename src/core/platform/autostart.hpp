#pragma once
// Starting the program when the user signs in to the desktop.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace velkorin {

class Autostart {
public:
  virtual ~Autostart() = default;
  virtual std::expected<void, std::string> enable() = 0;
  // Disabling when it is not enabled succeeds.
  virtual std::expected<void, std::string> disable() = 0;
  virtual std::expected<bool, std::string> is_enabled() = 0;
};

// The XDG autostart entry "<config_home>/autostart/<app_id>.desktop" that
// starts `executable` without arguments.
std::unique_ptr<Autostart> make_xdg_autostart(std::filesystem::path config_home, std::string app_id,
                                              std::filesystem::path executable);

}  // namespace velkorin
