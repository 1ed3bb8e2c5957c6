#include "core/logger/interval_store.hpp"
#include "core/base/log.hpp"

#include "core/logger/sessions.hpp"
#include "core/model/activity_interval.hpp"
#include "core/model/user_state.hpp"
#include "core/store/activity_store.hpp"
#include "core/totals/store_reports.hpp"
#include "core/totals/tracked_time.hpp"

#include <fmt/format.h>

namespace velkorin {

UnstoredWrite store_interval(AppState& state, const ActivityInterval& interval) {
  auto outcome = state.logger.unstored_intervals.write_all(&interval, [&](const ActivityInterval& i) {
    return db::insert_activity_interval(state.db, state.user_state, i);
  });
  const std::string current = get_current_session_id(state);
  for (const auto& i : outcome.written) {
    record_tracked_time(state, i);
    if (i.session_id == current) state.logger.recent_intervals.append(i);
  }
  // `interval` itself is the last one written, unless the store refused.
  if (const auto earlier = outcome.written.size() - (outcome.refused ? 0 : 1); earlier > 0)
    log::out("💾 Stored {} intervals kept in memory while the store refused them\n", earlier);
  if (outcome.dropped > 0)
    log::err("⚠️ {} intervals kept in memory for more than a day were given up\n", outcome.dropped);
  if (outcome.refused) report_store_refusal(state, *outcome.refused);
  else report_store_write(state);
  return outcome;
}

}  // namespace velkorin
