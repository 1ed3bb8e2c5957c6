#include "core/commands/status_commands.hpp"

#include "core/state/app_state.hpp"

namespace velkorin::commands {

void attach_status_commands(CommandRegistry& registry) {
  registry.attach("is_logged_in", [](Call& call) { return ok_bool(call.state().login_status.load()); });

  registry.attach("get_tracking_status", [](Call& call) {
    auto& state = call.state();
    bool active = state.is_tracking.load();
    bool paused = state.is_paused.load();
    bool recording = state.recording_active.load();
    // A paused flag left over while not tracking still reads as stopped.
    const char* status = !active ? "stopped" : paused ? "paused" : "active";
    nlohmann::ordered_json j;
    j["active"] = active;
    j["paused"] = paused;
    j["recording"] = recording;
    j["status"] = status;
    // What the day's counters lack: a page that reloads adds it to them, so
    // its clock goes on from where the page before it stood.
    const auto unsaved = unsaved_time(state);
    j["unsaved_work_ms"] = unsaved.work.count();
    j["unsaved_break_ms"] = unsaved.on_break.count();
    return ok_record(std::move(j));
  });

  registry.attach("get_storage_status", [](Call& call) { return ok_json(call.state().storage_news.status()); });

  registry.attach("get_recording_status",
                  [](Call& call) { return ok_text(call.state().recording_active.load() ? "Recording" : "Idle"); });
}

}  // namespace velkorin::commands
