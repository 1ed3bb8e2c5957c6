#pragma once
// Runs the GTK main loop until `done` holds or `limit` passes; false on the limit.
// The default is meant for a busy two-core machine, where a web process can
// take many seconds to paint: only a failing wait lasts that long.
#include <glib.h>

#include <chrono>
#include <functional>
#include <thread>

namespace velkorin {

inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace velkorin
