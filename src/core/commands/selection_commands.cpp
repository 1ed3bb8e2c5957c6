#include "core/commands/selection_commands.hpp"

#include "core/state/app_state.hpp"

namespace velkorin::commands {

namespace {

template <class State>
CommandResult get_selection(const State& state) {
  auto item = state.get();
  if (!item) return ok_json(nullptr);
  return ok_record(to_json(*item));
}

template <class State>
void save_selection(State& state, const Call& call) {
  state.set(NamedItem{call.u64("id"), call.text("name")});
}

}  // namespace

void attach_selection_commands(CommandRegistry& registry) {
  registry.attach("get_project", [](Call& call) { return get_selection(call.state().project_state); });
  registry.attach("get_task", [](Call& call) { return get_selection(call.state().task_state); });
  registry.attach("save_project", [](Call& call) {
    save_selection(call.state().project_state, call);
    return ok_text("Project saved successfully");
  });
  registry.attach("save_task", [](Call& call) {
    save_selection(call.state().task_state, call);
    return ok_text("Task saved successfully");
  });
}

}  // namespace velkorin::commands
