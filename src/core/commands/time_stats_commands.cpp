#include "core/commands/time_stats_commands.hpp"

#include "core/state/app_state.hpp"
#include "core/time/local_date.hpp"

#include <numeric>

namespace velkorin::commands {

namespace {

using Json = nlohmann::json;

// Object keys here are ids as decimal text, so they sort as text.
Json task_times_object(const TimeTrackingData::TaskTimes& tasks) {
  Json j = Json::object();
  for (const auto& [task, seconds] : tasks) j[std::to_string(task)] = seconds;
  return j;
}

std::uint64_t sum(const TimeTrackingData::TaskTimes& tasks) {
  return std::accumulate(tasks.begin(), tasks.end(), std::uint64_t{0},
                         [](std::uint64_t total, const auto& entry) { return total + entry.second; });
}

std::string today(const AppState& state) { return local_date_text(state.clock.now(), state.zone.get()); }

CommandResult all_time_stats(const AppState& state) {
  return state.time_tracking_data.with([](const TimeTrackingData& data) {
    Json projects = Json::array();
    std::uint64_t grand_total = 0;
    for (const auto& [project, seconds] : data.total_project_times) {
      auto tasks = data.total_task_times.find(project);
      projects.push_back(
          {{"project_id", project},
           {"task_breakdown", tasks == data.total_task_times.end() ? Json(nullptr) : task_times_object(tasks->second)},
           {"total_seconds", seconds}});
      grand_total += seconds;
    }
    return ok_json({{"grand_total_seconds", grand_total}, {"projects", std::move(projects)}});
  });
}

// The day's tasks of one project, or nullptr.
const TimeTrackingData::TaskTimes* tasks_of(const TimeTrackingData& data, const std::string& day,
                                            std::uint64_t project) {
  auto d = data.daily_project_task_times.find(day);
  if (d == data.daily_project_task_times.end()) return nullptr;
  auto p = d->second.find(project);
  return p == d->second.end() ? nullptr : &p->second;
}

CommandResult task_time_today(const AppState& state, std::uint64_t project, std::uint64_t task) {
  auto day = today(state);
  return ok_u64(state.time_tracking_data.with([&](const TimeTrackingData& data) -> std::uint64_t {
    const auto* tasks = tasks_of(data, day, project);
    if (tasks == nullptr) return 0;
    auto t = tasks->find(task);
    return t == tasks->end() ? 0 : t->second;
  }));
}

CommandResult project_time_today(const AppState& state, std::uint64_t project) {
  auto day = today(state);
  return ok_u64(state.time_tracking_data.with([&](const TimeTrackingData& data) -> std::uint64_t {
    const auto* tasks = tasks_of(data, day, project);
    return tasks == nullptr ? 0 : sum(*tasks);
  }));
}

CommandResult time_tracking_range(const AppState& state, const std::string& start_text, const std::string& end_text) {
  auto start = parse_date(start_text);
  if (!start) return fail("Invalid start date: " + start.error());
  auto end = parse_date(end_text);
  if (!end) return fail("Invalid end date: " + end.error());

  return state.time_tracking_data.with([&](const TimeTrackingData& data) {
    Json breakdown = Json::object();
    std::uint64_t total = 0;
    for (const auto& [day_text, projects] : data.daily_project_task_times) {
      auto day = parse_date(day_text);
      if (!day || *day < *start || *day > *end) continue;
      Json day_object = Json::object();
      for (const auto& [project, tasks] : projects) {
        day_object[std::to_string(project)] = task_times_object(tasks);
        total += sum(tasks);
      }
      breakdown[day_text] = std::move(day_object);
    }
    return ok_json({{"daily_breakdown", std::move(breakdown)},
                    {"end_date", end_text},
                    {"start_date", start_text},
                    {"total_seconds", total}});
  });
}

CommandResult today_time_breakdown(const AppState& state) {
  auto day = today(state);
  return state.time_tracking_data.with([&](const TimeTrackingData& data) {
    Json projects = Json::array();
    std::uint64_t total = 0;
    if (auto d = data.daily_project_task_times.find(day); d != data.daily_project_task_times.end()) {
      total = state.today_total_seconds.load();
      for (const auto& [project, tasks] : d->second) {
        Json task_list = Json::array();
        for (const auto& [task, seconds] : tasks) {
          if (task != 0) task_list.push_back({{"seconds", seconds}, {"task_id", task}});
        }
        auto no_task = tasks.find(0);
        projects.push_back({{"no_task_seconds", no_task == tasks.end() ? 0 : no_task->second},
                            {"project_id", project},
                            {"tasks", std::move(task_list)},
                            {"total_seconds", sum(tasks)}});
      }
    }
    return ok_json({{"date", day}, {"projects", std::move(projects)}, {"total_seconds", total}});
  });
}

}  // namespace

void attach_time_stats_commands(CommandRegistry& registry) {
  registry.attach("get_all_time_stats", [](Call& call) { return all_time_stats(call.state()); });
  registry.attach("get_task_time_today",
                  [](Call& call) { return task_time_today(call.state(), call.u64("projectId"), call.u64("taskId")); });
  registry.attach("get_project_time_today",
                  [](Call& call) { return project_time_today(call.state(), call.u64("projectId")); });
  registry.attach("get_time_tracking_range", [](Call& call) {
    return time_tracking_range(call.state(), call.text("startDate"), call.text("endDate"));
  });
  registry.attach("get_today_time_breakdown", [](Call& call) { return today_time_breakdown(call.state()); });
}

}  // namespace velkorin::commands
