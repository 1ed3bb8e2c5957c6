#pragma once
// What the back end may ask of the running application: send an event to the
// front end, work the windows by label, and end the process. The desktop shell
// implements it over GTK/WebKit; tests use FakeAppHandle. Every method may be
// called from any thread: the real implementation marshals to the main loop.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkorin {

class AppHandle {
public:
  virtual ~AppHandle() = default;

  // Delivers `event` with its JSON payload (already serialised) to every
  // listener of the front end, in every window.
  virtual std::expected<void, std::string> emit(std::string_view event, std::string payload_json) = 0;

  // Windows are named by their label ("main", "countdown").
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::expected<void, std::string> show_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> hide_window(std::string_view label) = 0;
  virtual std::expected<void, std::string> focus_window(std::string_view label) = 0;
  virtual std::expected<bool, std::string> is_window_visible(std::string_view label) const = 0;

  // Ends the application with `code` (the shell leaves its loop and exits).
  virtual void exit(int code) = 0;
};

// Serialises `payload` and emits it; a payload that cannot be written (text that
// is not UTF-8) is reported as an error instead of throwing.
template <class Json>
std::expected<void, std::string> emit_json(AppHandle& app, std::string_view event, const Json& payload) {
  std::string text;
  try {
    text = payload.dump();
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  return app.emit(event, std::move(text));
}

}  // namespace velkorin
