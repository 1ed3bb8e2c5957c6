#include "core/totals/store_reports.hpp"

#include "core/base/log.hpp"
#include "core/state/app_state.hpp"
#include "core/totals/daily_totals.hpp"

namespace velkorin {

void report_store_refusal(AppState& state, const db::DbError& error) {
  if (!db::is_storage_full(error)) return;
  if (state.storage_news.became_full()) log::err("💽 The store is full: tracked activity waits in memory\n");
}

void report_store_write(AppState& state) {
  if (state.logger.unstored_intervals.size() > 0) return;
  if (!state.storage_news.has_room()) return;
  log::out("✅ The store takes activity again\n");
  if (state.daily_totals_unsaved.get().empty()) return;
  save_unsaved_daily_totals(state);
}

}  // namespace velkorin
