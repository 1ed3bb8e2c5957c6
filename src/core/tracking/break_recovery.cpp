#include "core/tracking/break_recovery.hpp"
#include "core/base/log.hpp"

#include "core/model/user_state.hpp"
#include "core/store/break_store.hpp"
#include "core/store/sync_queries.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
using Json = nlohmann::json;

db::DbResult<OpenBreakCheck> resolve_open_break(const db::PoolSlot& pool, std::string_view user_id, std::uint64_t now) {
  auto open = get_open_break(pool, user_id);
  if (!open) return std::unexpected(open.error());
  if (!*open) return NoOpenBreak{};
  const ActiveBreak& row = **open;
  // A start in the future (the clock was set back) counts as just begun.
  const auto start = static_cast<std::uint64_t>(row.start_time);
  const std::uint64_t elapsed = now >= start ? now - start : 0;
  const std::int64_t intended = row.intended_duration_seconds;
  if (intended <= 0 || static_cast<std::uint64_t>(intended) <= elapsed) {
    // Closed at its intended end with its intended length, however long the program was away.
    if (auto closed = db::update_break_end(pool, row.id, row.start_time + intended, intended, true); !closed)
      return std::unexpected(closed.error());
    log::out("⏰ DB: Orphaned break auto-closed — id={} type={}\n", row.id, row.break_type);
    return ExpiredOpenBreak{row.break_type, intended};
  }
  return ActiveOpenBreak{row, elapsed, static_cast<std::uint64_t>(intended) - elapsed};
}

namespace {

Json active_reply(const ActiveBreak& row, std::uint64_t elapsed, std::uint64_t remaining) {
  return Json{{"status", "active"},
              {"break_id", row.id},
              {"break_type", row.break_type},
              {"intended_duration_seconds", row.intended_duration_seconds},
              {"elapsed_seconds", elapsed},
              {"remaining_seconds", remaining},
              {"start_time", row.start_time},
              {"project_id", json_or_null(row.project_id)},
              {"project_name", json_or_null(row.project_name)},
              {"task_id", json_or_null(row.task_id)},
              {"task_name", json_or_null(row.task_name)}};
}

// The break open in this process, as it stands (measured as its end will
// measure it); its row supplies the project and task when it is the user's open one.
BreakReply live_break(AppState& state, std::string_view user_id) {
  const auto& breaks = state.breaks;
  ActiveBreak row;
  row.id = breaks.break_db_id.get();
  row.break_type = breaks.break_type.get();
  row.start_time = static_cast<std::int64_t>(breaks.break_start_time.load());
  row.intended_duration_seconds = static_cast<std::int64_t>(breaks.break_intended_duration.load());
  if (auto open = get_open_break(state.db, user_id); open && *open && (*open)->id == row.id) row = **open;
  const auto intended = static_cast<std::uint64_t>(std::max<std::int64_t>(0, row.intended_duration_seconds));
  const std::uint64_t elapsed = open_break_seconds(state);
  log::out("☕ Break '{}' is open in this run ({}s elapsed): left as it is\n", row.break_type, elapsed);
  return active_reply(row, elapsed, elapsed >= intended ? 0 : intended - elapsed);
}

}  // namespace

BreakReply check_break_on_startup(BreakControl& breaks) {
  AppState& state = breaks.state();
  const UserContext user = get_user_context(state.user_state);
  if (user.user_id.empty()) return Json{{"status", "none"}};
  if (state.db.pool() == nullptr) {
    log::out("⚠️ check_break_on_startup called before the database was ready — skipping\n");
    return Json{{"status", "none"}};
  }
  auto now = unix_seconds(state.clock.now());
  if (!now) return std::unexpected(now.error());
  // The page asks again after a reload: a break open in memory is live, not
  // left over from an earlier run, and is neither closed nor restored again.
  if (state.breaks.break_active.load()) return live_break(state, user.user_id);

  auto check = resolve_open_break(state.db, user.user_id, *now);
  if (!check) return std::unexpected("DB error: " + check.error().display());
  if (auto* expired = std::get_if<ExpiredOpenBreak>(&*check)) {
    log::out("⏰ Break '{}' expired while the app was closed ({}s)\n", expired->break_type,
             expired->intended_duration_seconds);
    return Json{{"status", "expired"},
                {"break_type", expired->break_type},
                {"duration_seconds", expired->intended_duration_seconds}};
  }
  auto* active = std::get_if<ActiveOpenBreak>(&*check);
  if (active == nullptr) return Json{{"status", "none"}};

  const ActiveBreak& row = active->row;
  log::out("☕ Restored active break '{}' ({}s remaining)\n", row.break_type, active->remaining_seconds);
  breaks.restore(row, active->elapsed_seconds);
  return active_reply(row, active->elapsed_seconds, active->remaining_seconds);
}

}  // namespace velkorin
