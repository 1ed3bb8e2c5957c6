#include "core/commands/settings_commands.hpp"

#include "core/base/log.hpp"
#include "core/model/settings.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/state/app_state.hpp"

namespace velkorin::commands {

namespace {

Settings settings_from(const Call& call) {
  Settings s;
  s.screenshot_frequency = call.u64("screenshotFrequency");
  s.blur_screenshot = call.boolean("blurScreenshot");
  s.call_timeout = call.boolean("callTimeout");
  s.timeout = call.u64("timeout");
  s.shift_length = call.u64("shiftLength");
  s.video_recording_enabled = call.boolean("videoRecordingEnabled");
  s.organization_video_recording_enabled = call.boolean("organizationVideoRecordingEnabled");
  s.video_recording_chunk_size = call.text("videoRecordingChunkSize");
  s.video_recording_chunk_minutes = call.u64("videoRecordingChunkMinutes");
  return s;
}

CommandResult start_countdown(Call& call) {
  auto settings = call.state().settings_state.get();
  if (!settings || !settings->call_timeout) return ok_text("Countdown disabled in settings");
  auto& app = call.app();
  if (!app.has_window("countdown")) return fail("Countdown window not found");
  // The countdown itself runs in the window's page; a failed emit or show
  // leaves nothing for the back end to undo.
  (void)app.emit("start-countdown", std::to_string(call.u64("secs")));
  (void)app.show_window("countdown");
  return ok_text("Countdown started successfully");
}

}  // namespace

CommandResult save_settings(Call& call) {
  auto settings = settings_from(call);
  call.state().settings_state.set(settings);
  log::out("✅ Settings saved successfully\n");
  log::out("🎥 Video recording settings - employee: {}, organization: {}, chunk size: {}, chunk minutes: {}min\n",
           settings.video_recording_enabled, settings.organization_video_recording_enabled,
           settings.video_recording_chunk_size, settings.video_recording_chunk_minutes);
  return ok_text("Settings saved successfully");
}

void attach_settings_commands(CommandRegistry& registry) {
  registry.attach("get_settings", [](Call& call) {
    return CommandResult{RawJson{serialize_settings(call.state().settings_state.current())}};
  });
  registry.attach("save_settings", save_settings);
  registry.attach("start_countdown", start_countdown);
}

}  // namespace velkorin::commands
