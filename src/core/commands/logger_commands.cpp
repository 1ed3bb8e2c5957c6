#include "core/commands/logger_commands.hpp"

#include "core/json/write.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/session_end.hpp"
#include "core/logger/session_insights.hpp"
#include "core/logger/sessions.hpp"

namespace velkorin::commands {

void attach_logger_commands(CommandRegistry& registry, ActivityLogger& logger) {
  registry.attach("start_new_session", [&logger](Call& call) -> CommandResult {
    auto id = start_new_session(logger, call.opt_text("userId"));
    if (!id) return fail(std::move(id.error()));
    return ok_text(std::move(*id));
  });
  registry.attach("end_current_session", [&logger](Call&) -> CommandResult {
    auto summary = end_session_and_summarize(logger);
    if (!summary) return fail(std::move(summary.error()));
    return CommandValue{RawJson{serialize_session_summary(*summary)}};
  });
  registry.attach("get_session_stats",
                  [&logger](Call&) -> CommandResult { return CommandValue{RawJson{get_session_stats(logger.state)}}; });
  registry.attach("get_recent_intervals", [&logger](Call&) -> CommandResult {
    return CommandValue{RawJson{serialize_activity_intervals(logger.state.logger.recent_intervals.snapshot())}};
  });
  registry.attach("get_productivity_insights", [&logger](Call&) -> CommandResult {
    json::Writer w;  // the program's own number forms
    w.value(get_productivity_insights(logger.state));
    return CommandValue{RawJson{w.take()}};
  });
}

}  // namespace velkorin::commands
