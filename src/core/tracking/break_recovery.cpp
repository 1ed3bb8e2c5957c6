#include "core/tracking/break_recovery.hpp"
#include "core/base/log.hpp"

#include "core/logger/unix_time.hpp"
#include "core/model/user_state.hpp"
#include "core/store/sync_queries.hpp"
#include "core/tracking/break_store.hpp"

#include <fmt/format.h>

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

BreakReply check_break_on_startup(BreakControl& breaks) {
  AppState& state = breaks.state();
  const UserContext user = get_user_context(state.USER_STATE);
  if (user.user_id.empty()) return Json{{"status", "none"}};
  if (state.db.pool() == nullptr) {
    log::out("⚠️ check_break_on_startup called before the database was ready — skipping\n");
    return Json{{"status", "none"}};
  }
  auto now = unix_seconds(state.clock.now());
  if (!now) return std::unexpected(now.error());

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
  breaks.restore(row);
  return Json{{"status", "active"},
              {"break_id", row.id},
              {"break_type", row.break_type},
              {"intended_duration_seconds", row.intended_duration_seconds},
              {"elapsed_seconds", active->elapsed_seconds},
              {"remaining_seconds", active->remaining_seconds},
              {"start_time", row.start_time},
              {"project_id", json_or_null(row.project_id)},
              {"project_name", json_or_null(row.project_name)},
              {"task_id", json_or_null(row.task_id)},
              {"task_name", json_or_null(row.task_name)}};
}

}  // namespace velkorin
