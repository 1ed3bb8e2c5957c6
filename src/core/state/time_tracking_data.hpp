#pragma once
// Per-project and per-task tracked time of this process, filled by every
// stored interval (tracked_time.hpp) and read by the time statistics commands.
#include <cstdint>
#include <map>
#include <string>

namespace velkorin {

struct TimeTrackingData {
  using Seconds = std::uint64_t;
  using TaskTimes = std::map<std::uint64_t, Seconds>;           // task id (0: no task) → seconds
  using ProjectTaskTimes = std::map<std::uint64_t, TaskTimes>;  // project id → tasks

  std::map<std::string, ProjectTaskTimes> daily_project_task_times;  // "%Y-%m-%d" → projects
  std::map<std::uint64_t, Seconds> total_project_times;
  ProjectTaskTimes total_task_times;
};

}  // namespace velkorin
