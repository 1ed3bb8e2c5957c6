#include "core/totals/daily_totals.hpp"

#include "core/base/log.hpp"
#include "core/model/user_state.hpp"
#include "core/state/app_state.hpp"
#include "core/time/local_date.hpp"
#include "core/totals/daily_totals_store.hpp"
#include "core/totals/store_reports.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <optional>

namespace velkorin {

namespace {

std::string today_text(AppState& state) { return local_date_text(state.clock.now(), state.zone.get()); }

bool same_row(const DayTotalsRow& a, const DayTotalsRow& b) { return a.date == b.date && a.user_id == b.user_id; }

void store_counters(AppState& state, DayTotals totals) {
  // Rows hold the counters' bits as signed values; read them back the same way.
  const auto total = static_cast<std::uint64_t>(totals.total_seconds);
  const auto breaks = static_cast<std::uint64_t>(totals.break_seconds);
  // A page signing in again after a reload reads back what it saved last: the
  // counters keep their mark, which dates when that was counted.
  const bool same_total = state.today_total_seconds.exchange(total) == total;
  const bool same_breaks = state.today_break_seconds.exchange(breaks) == breaks;
  if (!same_total || !same_breaks) mark_totals_set(state);
}

// The day's row as stored, or as kept when the store refused a newer one.
db::DbResult<DayTotals> day_totals(AppState& state, const std::string& date, const std::string& user_id) {
  auto kept = state.daily_totals_unsaved.with([&](const UnsavedDayTotals& rows) -> std::optional<DayTotals> {
    for (const auto& row : rows)
      if (row.date == date && row.user_id == user_id)
        return DayTotals{static_cast<std::int64_t>(row.total_seconds), static_cast<std::int64_t>(row.break_seconds)};
    return std::nullopt;
  });
  if (kept) return *kept;
  return load_daily_totals(state.db, date, user_id);
}

// Keeps a row the store refused for lack of room, in place of an older one of its day.
void keep_unsaved(AppState& state, const DayTotalsRow& row) {
  state.daily_totals_unsaved.with([&](UnsavedDayTotals& rows) {
    std::erase_if(rows, [&](const DayTotalsRow& kept) { return same_row(kept, row); });
    rows.push_back(row);
  });
}

void forget_unsaved(AppState& state, const DayTotalsRow& row) {
  state.daily_totals_unsaved.with([&](UnsavedDayTotals& rows) {
    std::erase_if(rows, [&](const DayTotalsRow& kept) { return same_row(kept, row); });
  });
}

// Writes `row` under the save lock (held by the caller); a refusal for lack
// of room keeps it for its day, a success forgets what was kept for that day.
db::DbResult<void> write_row_locked(AppState& state, const DayTotalsRow& row) {
  auto saved = upsert_daily_totals(state.db, state.clock, row.date, row.user_id, row.org_id, row.total_seconds,
                                   row.break_seconds);
  if (!saved) {
    if (db::is_storage_full(saved.error())) keep_unsaved(state, row);
    return saved;
  }
  forget_unsaved(state, row);
  return {};
}

// None when nobody is signed in: a row of no user would be loaded as the
// totals of whoever is next signed out, so nothing is written.
db::DbResult<std::optional<DayTotalsRow>> write_totals(AppState& state, std::string date, std::uint64_t total,
                                                       std::uint64_t breaks) {
  std::lock_guard serialised(state.daily_totals_save_mutex);
  auto context = get_user_context(state.user_state);
  if (context.user_id.empty()) return std::nullopt;
  DayTotalsRow row{std::move(date), context.user_id, context.org_id, total, breaks};
  if (auto saved = write_row_locked(state, row); !saved) return std::unexpected(saved.error());
  return row;
}

db::DbResult<void> report_save(AppState& state, const db::DbResult<std::optional<DayTotalsRow>>& row) {
  if (!row) {
    report_store_refusal(state, row.error());
    return std::unexpected(row.error());
  }
  if (!*row) {
    log::out("⚠️ No user signed in — daily totals kept in memory only\n");
    return {};
  }
  report_store_write(state);
  log::out("💾 Saved daily totals for user {}: {}s total, {}s breaks ({})\n", (*row)->user_id, (*row)->total_seconds,
           (*row)->break_seconds, (*row)->date);
  return {};
}

// The day the counters belong to; today when they were never loaded for one.
std::string counters_day(AppState& state) {
  auto current = state.current_date.get();
  return current.empty() ? today_text(state) : current;
}

db::DbResult<std::optional<DayTotalsRow>> write_counters(AppState& state) {
  return write_totals(state, counters_day(state), state.today_total_seconds.load(), state.today_break_seconds.load());
}

}  // namespace

void reset_daily_counters(AppState& state) {
  state.today_total_seconds.store(0);
  state.today_break_seconds.store(0);
  mark_totals_set(state);
  state.current_date.set({});
}

db::DbResult<void> load_time_tracking_data(AppState& state) {
  auto today = today_text(state);
  auto user_id = get_user_context(state.user_state).user_id;
  if (user_id.empty()) {
    reset_daily_counters(state);
    log::out("⚠️ load_time_tracking_data: no user logged in — counters zeroed\n");
    return {};
  }
  auto totals = day_totals(state, today, user_id);
  if (!totals) return std::unexpected(totals.error());
  store_counters(state, *totals);
  state.current_date.set(today);
  log::out("✅ Loaded daily totals for user {}: {}s total, {}s breaks ({})\n", user_id, state.today_total_seconds.load(),
           state.today_break_seconds.load(), today);
  return {};
}

std::expected<SaveDay, std::string> day_of_save(AppState& state, const std::optional<std::string>& named) {
  if (!named) {
    auto day = counters_day(state);
    return SaveDay{day, local_day_seconds(parse_date(day).value_or(local_date(state.clock.now(), state.zone.get())),
                                          state.zone.get())};
  }
  auto parsed = parse_date(*named);
  if (!parsed) return std::unexpected(fmt::format("Refused daily time: its day is not a date ({})", parsed.error()));
  // Only the days a page can still be counting: today, the day before, the
  // day the counters were loaded for (a machine that slept for days), and the
  // day after, which a page whose engine took a change of the system's zone
  // a moment before the program can already count.
  const auto today = local_date(state.clock.now(), state.zone.get());
  const auto yesterday = date::year_month_day{date::sys_days{today} - date::days{1}};
  const auto tomorrow = date::year_month_day{date::sys_days{today} + date::days{1}};
  const auto day = format_date(*parsed);
  if (*parsed != today && *parsed != yesterday && *parsed != tomorrow && day != state.current_date.get())
    return std::unexpected(fmt::format("Refused daily time for {}: neither today ({}) nor the day before or after", day,
                                       format_date(today)));
  return SaveDay{day, local_day_seconds(*parsed, state.zone.get())};
}

db::DbResult<DayTotals> page_day_totals(AppState& state, const std::optional<std::string>& day) {
  const auto counters = [&] {
    return DayTotals{static_cast<std::int64_t>(state.today_total_seconds.load()),
                     static_cast<std::int64_t>(state.today_break_seconds.load())};
  };
  if (!day || !parse_date(*day) || *day == state.current_date.get()) return counters();
  const auto user_id = get_user_context(state.user_state).user_id;
  if (user_id.empty()) return counters();
  return day_totals(state, format_date(*parse_date(*day)), user_id);
}

db::DbResult<void> save_day_totals(AppState& state, const std::string& day, std::uint64_t total_seconds,
                                   std::uint64_t break_seconds) {
  {
    // The counters follow the newest day the page counts: today's moves them
    // on; the day before's only while they still hold it.
    std::lock_guard lock(state.current_date.mutex());
    auto& current = state.current_date.value_locked();
    if (day == current || current.empty() || day == today_text(state)) {
      state.today_total_seconds.store(total_seconds);
      state.today_break_seconds.store(break_seconds);
      mark_totals_set(state);
      current = day;
    }
  }
  return report_save(state, write_totals(state, day, total_seconds, break_seconds));
}

db::DbResult<void> save_daily_totals(AppState& state) { return report_save(state, write_counters(state)); }

bool save_unsaved_daily_totals(AppState& state) {
  std::lock_guard serialised(state.daily_totals_save_mutex);
  for (const auto& row : state.daily_totals_unsaved.get()) {
    if (auto saved = write_row_locked(state, row); !saved) {
      log::err("⚠️ Failed to save the daily totals kept while the store was full: {}\n", saved.error().display());
      report_store_refusal(state, saved.error());
      return false;
    }
    log::out("💾 Saved daily totals kept while the store was full for user {}: {}s total, {}s breaks ({})\n",
             row.user_id, row.total_seconds, row.break_seconds, row.date);
  }
  return true;
}

void check_date_change(AppState& state) {
  auto today = today_text(state);
  // Held for the whole reload, so concurrent readers wait and a new day is
  // loaded once.
  std::lock_guard lock(state.current_date.mutex());
  auto& current = state.current_date.value_locked();
  if (current == today) return;
  auto user_id = get_user_context(state.user_state).user_id;
  auto totals = day_totals(state, today, user_id);
  if (!totals) {
    log::err("⚠️ Failed to load daily totals for {}: {}\n", today, totals.error().display());
    return;
  }
  store_counters(state, *totals);
  current = today;
  log::out("📅 Date changed to {} — loaded {}s total, {}s breaks for user {}\n", today, state.today_total_seconds.load(),
           state.today_break_seconds.load(), user_id);
}

void save_daily_totals_on_exit(AppState& state) {
  if (auto saved = save_daily_totals(state); !saved)
    log::err("⚠️ Failed to save time tracking data: {}\n", saved.error().display());
  if (!state.daily_totals_unsaved.get().empty()) save_unsaved_daily_totals(state);
}

}  // namespace velkorin
