#include "core/logger/interval_measure.hpp"

#include "core/activity/active_window.hpp"
#include "core/activity/browser_info.hpp"
#include "core/activity/classification.hpp"
#include "core/activity/scores.hpp"
#include "core/activity/unusual_patterns.hpp"
#include "core/json/date_time.hpp"
#include "core/logger/activity_logger.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <date/tz.h>

namespace velkorin {

std::string utc_offset_text(std::chrono::seconds offset) {
  const auto total = std::chrono::abs(offset).count();
  const char sign = offset < offset.zero() ? '-' : '+';
  if (total % 60 != 0) return fmt::format("{}{:02}:{:02}:{:02}", sign, total / 3600, total / 60 % 60, total % 60);
  return fmt::format("{}{:02}:{:02}", sign, total / 3600, total / 60 % 60);
}

void assign_selection(ActivityInterval& interval, const std::optional<NamedItem>& project,
                      const std::optional<NamedItem>& task) {
  if (project) {
    interval.project_id = project->id;
    interval.project_name = project->name;
  }
  if (task) {
    interval.task_id = task->id;
    interval.task_name = task->name;
  }
}

ActivityInterval measure_open_interval(ActivityLogger& logger, Clock::SystemTime now, std::uint64_t length,
                                       const InputCounts& counts) {
  ActivityInterval i;
  const auto window = get_active_window(logger.windows);
  i.application_name = window.application_name;
  i.window_title = window.window_title;

  // The idle streak at the close, not idle time summed over the interval.
  const auto idle = logger.idle.idle_time();
  const std::uint64_t idle_seconds = idle ? static_cast<std::uint64_t>(std::max<std::int64_t>(
                                                0, std::chrono::floor<std::chrono::seconds>(*idle).count()))
                                          : 0;
  i.interval_duration = length;
  i.idle_duration = std::min(idle_seconds, length);
  i.active_duration = length - i.idle_duration;

  // Browser windows are classified without a domain; their details still come from the title.
  auto classification = classify_activity(i.application_name, i.window_title);
  i.activity_type = std::move(classification.activity_type);
  i.category = std::move(classification.category);
  auto browser = extract_browser_info(i.application_name, i.window_title);
  i.page_title = std::move(browser.page_title);
  i.url = std::move(browser.url);
  i.domain = std::move(browser.domain);
  i.url_path = std::move(browser.url_path);

  i.keystrokes = static_cast<std::uint32_t>(counts.keystrokes);
  i.mouse_clicks = static_cast<std::uint32_t>(counts.mouse_clicks);
  i.mouse_moves = static_cast<std::uint32_t>(counts.mouse_moves);
  i.window_switches = 0;  // nothing records window switches
  i.focus_score = calculate_focus_score(i.activity_type, counts.keystrokes, counts.mouse_clicks, i.window_switches);
  i.productivity_score = calculate_productivity_score(i.focus_score, i.activity_type, i.active_duration);
  i.distraction_level = calculate_distraction_level(i.activity_type, i.window_switches, length);

  const auto instant = std::chrono::time_point_cast<std::chrono::nanoseconds>(now);
  const auto offset = date::zoned_time{logger.state.zone.get(), instant}.get_info().offset;
  i.local_timestamp = json::format_rfc3339_at_offset(instant, offset);
  i.utc_timestamp = json::format_rfc3339_at_offset(instant, std::chrono::seconds{0});
  i.timezone = utc_offset_text(offset);
  i.device_id = logger.device.get_device_id();
  return i;
}

ActivityInterval measure_interval(ActivityLogger& logger, Clock::SystemTime now, std::uint64_t length,
                                  const InputCounts& counts) {
  auto i = measure_open_interval(logger, now, length, counts);
  i.unusual_patterns = detect_unusual_patterns(logger.activity.anomaly_history, counts.keystrokes, counts.mouse_clicks,
                                               counts.mouse_moves);
  return i;
}

}  // namespace velkorin
