#include "core/totals/tracked_time.hpp"

#include "core/time/local_date.hpp"

namespace velkorin {

void record_tracked_time(AppState& state, const ActivityInterval& interval) {
  if (!interval.project_id) return;
  const std::uint64_t project = *interval.project_id;
  const std::uint64_t task = interval.task_id.value_or(0);
  const std::uint64_t seconds = interval.interval_duration;
  // The day the interval began (a closed one is dated by its end, the tail by
  // its start): one that closed at midnight is the day's before it.
  const bool tail = interval.notes == kTailNote;
  const Clock::SystemTime at{std::chrono::seconds{tail ? interval.timestamp : interval.timestamp - seconds}};
  const std::string day = local_date_text(at, state.zone.get());
  state.time_tracking_data.with([&](TimeTrackingData& data) {
    data.daily_project_task_times[day][project][task] += seconds;
    data.total_project_times[project] += seconds;
    data.total_task_times[project][task] += seconds;
  });
}

}  // namespace velkorin
