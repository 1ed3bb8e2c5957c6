#include "core/state/status_news.hpp"

#include "core/runtime/emit_event.hpp"
#include "core/state/app_state.hpp"

namespace velkorin {

void StatusNews::tell(const AppState& state) {
  AppHandle* app = app_.load();
  if (app == nullptr) return;
  std::lock_guard lock(mutex_);
  const bool tracking = state.is_tracking.load();
  const Told now{.status = !tracking                ? "stopped"
                           : state.is_paused.load() ? "paused"
                                                    : "active",
                 .on_break = state.breaks.break_active.load()};
  if (told_ == now) return;
  told_ = now;
  emit_or_drop(*app, "tracking-status-changed", nlohmann::json{{"on_break", now.on_break}, {"status", now.status}});
}

}  // namespace velkorin
