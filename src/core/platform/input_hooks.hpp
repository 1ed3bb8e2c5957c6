#pragma once
// System-wide input events, seen but never consumed: only the kind of each
// event is reported, never keys or positions.
#include <expected>
#include <stop_token>
#include <string>

namespace velkorin {

struct InputEvent {
  enum class Kind { KeyDown, KeyUp, ButtonDown, ButtonUp, Motion };
  // X button numbering, which the other platforms map onto.
  enum Button : unsigned { kNoButton = 0, kLeft = 1, kMiddle = 2, kRight = 3, kWheelUp = 4, kWheelDown = 5 };

  Kind kind;
  unsigned button = kNoButton;
};

// Receives the events on the thread that runs InputHooks::run; it sits in the
// path of every input event of the desktop, so it must not wait.
class InputEventSink {
public:
  virtual void on_input(const InputEvent& event) noexcept = 0;

protected:
  ~InputEventSink() = default;
};

// One listener on the desktop's input. install, run and uninstall are called
// in that order on one dedicated thread.
class InputHooks {
public:
  virtual ~InputHooks() = default;
  // Starts listening; the error says what was refused.
  virtual std::expected<void, std::string> install() = 0;
  // Delivers events to `sink` until `stop` is requested (even before the call)
  // or the listener fails.
  virtual void run(InputEventSink& sink, std::stop_token stop) = 0;
  // Stops listening; safe after a failed install.
  virtual void uninstall() = 0;
};

}  // namespace velkorin
