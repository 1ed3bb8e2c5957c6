#include "core/commands/tracking_commands.hpp"

#include "core/commands/settings_commands.hpp"
#include "core/model/settings.hpp"
#include "core/state/app_state.hpp"
#include "core/tracking/break_recovery.hpp"
#include "core/tracking/breaks.hpp"
#include "core/tracking/tracking_control.hpp"

namespace velkorin::commands {
namespace {

template <class Reply>
CommandResult answer(Reply reply) {
  if (!reply) return fail(std::move(reply.error()));
  return CommandValue{nlohmann::json(std::move(*reply))};
}

}  // namespace

void attach_tracking_commands(CommandRegistry& registry, TrackingControl& tracking, BreakControl& breaks) {
  registry.attach("start_tracking_users_activity",
                  [&tracking](Call& call) { return answer(tracking.start_tracking_users_activity(call.app())); });
  registry.attach("pause_tracking_users_activity",
                  [&tracking](Call&) { return ok_text(tracking.pause_tracking_users_activity()); });
  registry.attach("resume_tracking_users_activity",
                  [&tracking](Call&) { return answer(tracking.resume_tracking_users_activity()); });
  registry.attach("stop_tracking_users_activity",
                  [&tracking](Call&) { return answer(tracking.stop_tracking_users_activity()); });
  // Replaces the plain body: settings the page delivers after a start still
  // bring up the capture they ask for in the run under way.
  registry.attach("save_settings", [&tracking](Call& call) {
    auto saved = save_settings(call);
    tracking.settings_saved(call.state().settings_state.current());
    return saved;
  });

  registry.attach("start_break_tracking", [&breaks](Call& call) {
    return answer(breaks.start_break_tracking({.break_type = call.text("breakType"),
                                               .reason = call.opt_text("reason"),
                                               .intended_duration_seconds = call.u64("intendedDurationSeconds"),
                                               .project_id = call.opt_i64("projectId"),
                                               .project_name = call.opt_text("projectName"),
                                               .task_id = call.opt_i64("taskId"),
                                               .task_name = call.opt_text("taskName")}));
  });
  registry.attach("end_break_tracking", [&breaks](Call&) { return answer(breaks.end_break_tracking()); });
  registry.attach("get_break_status", [&breaks](Call&) { return answer(breaks.get_break_status()); });
  registry.attach("check_break_on_startup", [&breaks](Call&) { return answer(check_break_on_startup(breaks)); });
}

}  // namespace velkorin::commands
