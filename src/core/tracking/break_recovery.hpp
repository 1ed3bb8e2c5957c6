#pragma once
// A break can outlive the program (Quit, a crash or a kill leaves its row
// open; a stop ends it). At start-up, and again after each reload, the front
// end asks for the signed-in user's newest open break: one whose intended time
// ran out meanwhile is closed as auto-ended at its intended end; one still
// running is restored, with tracking paused, so it can be ended as usual; one
// open in this process is answered as it stands.
#include "core/model/breaks.hpp"
#include "core/store/db.hpp"
#include "core/tracking/breaks.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace velkorin {

struct NoOpenBreak {};
struct ActiveOpenBreak {
  ActiveBreak row;
  std::uint64_t elapsed_seconds = 0;
  std::uint64_t remaining_seconds = 0;  // at least 1
};
struct ExpiredOpenBreak {
  std::string break_type;
  std::int64_t intended_duration_seconds = 0;
};
using OpenBreakCheck = std::variant<NoOpenBreak, ActiveOpenBreak, ExpiredOpenBreak>;

// Reads the user's newest open break and settles an expired one in the store.
db::DbResult<OpenBreakCheck> resolve_open_break(const db::PoolSlot& pool, std::string_view user_id, std::uint64_t now);

// {"status": "none"}, {"status": "expired", "break_type", "duration_seconds"}
// or {"status": "active", "break_id", "break_type", "start_time",
// "intended_duration_seconds", "elapsed_seconds", "remaining_seconds",
// "project_id", "project_name", "task_id", "task_name"}; "DB error: {}".
BreakReply check_break_on_startup(BreakControl& breaks);

}  // namespace velkorin
