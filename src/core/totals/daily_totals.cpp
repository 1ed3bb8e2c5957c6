#include "core/totals/daily_totals.hpp"

#include "core/base/log.hpp"
#include "core/model/user_state.hpp"
#include "core/state/app_state.hpp"
#include "core/time/local_date.hpp"
#include "core/totals/daily_totals_store.hpp"
#include "core/totals/store_reports.hpp"

#include <fmt/format.h>
#include <optional>

namespace velkorin {

namespace {

void store_counters(AppState& state, DayTotals totals) {
  // Rows hold the counters' bits as signed values; read them back the same way.
  const auto total = static_cast<std::uint64_t>(totals.total_seconds);
  const auto breaks = static_cast<std::uint64_t>(totals.break_seconds);
  // A page signing in again after a reload reads back what it saved last: the
  // counters keep their mark, which dates when that was counted.
  const bool same_total = state.TODAY_TOTAL_SECONDS.exchange(total) == total;
  const bool same_breaks = state.TODAY_BREAK_SECONDS.exchange(breaks) == breaks;
  if (!same_total || !same_breaks) mark_totals_set(state);
}

// The day a save of `total_seconds` belongs to.
std::string row_date(AppState& state, std::uint64_t total_seconds) {
  auto now = state.clock.now();
  auto today = local_date(now, state.zone);
  if (total_seconds <= seconds_since_local_midnight(now, state.zone)) return format_date(today);
  // The day the counters were loaded for, when that is an earlier one (the
  // text form orders like the dates).
  auto current = state.CURRENT_DATE.get();
  if (!current.empty() && current < format_date(today)) return current;
  return format_date(date::year_month_day{date::sys_days{today} - date::days{1}});
}

}  // namespace

void reset_daily_counters(AppState& state) {
  state.TODAY_TOTAL_SECONDS.store(0);
  state.TODAY_BREAK_SECONDS.store(0);
  mark_totals_set(state);
  state.CURRENT_DATE.set({});
}

db::DbResult<void> load_time_tracking_data(AppState& state) {
  auto today = local_date_text(state.clock.now(), state.zone);
  auto user_id = get_user_context(state.USER_STATE).user_id;
  if (user_id.empty()) {
    reset_daily_counters(state);
    log::out("⚠️ load_time_tracking_data: no user logged in — counters zeroed\n");
    return {};
  }
  auto totals = load_daily_totals(state.db, today, user_id);
  if (!totals) return std::unexpected(totals.error());
  store_counters(state, *totals);
  state.CURRENT_DATE.set(today);
  log::out("✅ Loaded daily totals for user {}: {}s total, {}s breaks ({})\n", user_id, state.TODAY_TOTAL_SECONDS.load(),
           state.TODAY_BREAK_SECONDS.load(), today);
  return {};
}

namespace {

struct SavedRow {
  std::string date;
  std::string user_id;
  std::uint64_t total = 0;
  std::uint64_t breaks = 0;
};

// None when nobody is signed in: a row of no user would be loaded as the
// totals of whoever is next signed out, so nothing is written.
db::DbResult<std::optional<SavedRow>> write_counters(AppState& state) {
  std::lock_guard serialised(state.daily_totals_save_mutex);
  auto context = get_user_context(state.USER_STATE);
  if (context.user_id.empty()) return std::nullopt;
  SavedRow row;
  row.total = state.TODAY_TOTAL_SECONDS.load();
  row.breaks = state.TODAY_BREAK_SECONDS.load();
  row.date = row_date(state, row.total);
  row.user_id = context.user_id;
  auto saved =
      upsert_daily_totals(state.db, state.clock, row.date, context.user_id, context.org_id, row.total, row.breaks);
  if (!saved) return std::unexpected(saved.error());
  return row;
}

}  // namespace

db::DbResult<void> save_daily_totals(AppState& state) {
  auto row = write_counters(state);
  if (!row) {
    if (db::is_storage_full(row.error())) state.DAILY_TOTALS_UNSAVED = true;
    report_store_refusal(state, row.error());
    return std::unexpected(row.error());
  }
  if (!*row) {
    log::out("⚠️ No user signed in — daily totals kept in memory only\n");
    return {};
  }
  state.DAILY_TOTALS_UNSAVED = false;
  report_store_write(state);
  log::out("💾 Saved daily totals for user {}: {}s total, {}s breaks ({})\n", (*row)->user_id, (*row)->total,
           (*row)->breaks, (*row)->date);
  return {};
}

std::uint64_t longest_daily_total(AppState& state) {
  return seconds_since_local_midnight(state.clock.now(), state.zone) + 24 * 3600;
}

void check_date_change(AppState& state) {
  auto today = local_date_text(state.clock.now(), state.zone);
  // Held for the whole reload, so concurrent readers wait and a new day is
  // loaded once.
  std::lock_guard lock(state.CURRENT_DATE.mutex());
  auto& current = state.CURRENT_DATE.value_locked();
  if (current == today) return;
  auto user_id = get_user_context(state.USER_STATE).user_id;
  auto totals = load_daily_totals(state.db, today, user_id);
  if (!totals) {
    log::err("⚠️ Failed to load daily totals for {}: {}\n", today, totals.error().display());
    return;
  }
  store_counters(state, *totals);
  current = today;
  log::out("📅 Date changed to {} — loaded {}s total, {}s breaks for user {}\n", today, state.TODAY_TOTAL_SECONDS.load(),
           state.TODAY_BREAK_SECONDS.load(), user_id);
}

void save_daily_totals_on_cleanup(AppState& state) {
  if (auto row = write_counters(state); !row) {
    log::err("⚠️ Failed to save daily totals during cleanup: {}\n", row.error().display());
  }
}

}  // namespace velkorin
