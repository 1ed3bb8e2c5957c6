#pragma once
// How long a session really ran, for bounding the summary an upload carries:
// its rows are dated by the wall clock, which a correction may have moved.
#include "core/state/app_state.hpp"
#include "core/sync/session_summary.hpp"

#include <optional>
#include <string_view>

namespace velkorin::sync {

// The running session: its time so far on the boot-time clock. An ended one:
// the length and end its stored summary holds. None when neither is known (a
// session a kill left unended and not yet closed).
std::optional<SessionLength> session_length(const AppState& state, std::string_view session_id);

}  // namespace velkorin::sync
