#pragma once
// Tells the pages when the tracking status they show changed: a run started or
// stopped, paused or resumed, a break opened or closed, whoever caused it (a
// page, the countdown window, the program itself). The main window reads the
// status again when it hears "tracking-status-changed" instead of asking every
// few seconds, which would wake it (and the program) all day long.
#include "core/runtime/app_handle.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

struct AppState;

class StatusNews {
public:
  // Where the news goes; nothing is told before (the pages are not up yet).
  void attach(AppHandle& app) { app_.store(&app); }

  // Emits {"on_break", "status"} ("stopped", "paused" or "active", as
  // get_tracking_status names it) when it differs from what was told last.
  // The flags are read under the lock, so the last news told always matches
  // the newest flags, whichever thread changed them.
  void tell(const AppState& state);

private:
  struct Told {
    std::string status;
    bool on_break = false;
    bool operator==(const Told&) const = default;
  };
  std::atomic<AppHandle*> app_{nullptr};
  std::mutex mutex_;
  std::optional<Told> told_;
};

}  // namespace velkorin
