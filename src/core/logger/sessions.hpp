#pragma once
// Logger sessions: everything the logger records carries the current
// session's identifier, and every session starts with an empty summary row.
#include "core/state/app_state.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace velkorin {

class ActivityLogger;

// The logger's start-up step: notes the start time and empties the session
// state. Fails only when the clock reads before 1970 (then nothing changes).
std::expected<void, std::string> init_activity_logger(AppState& state);

// Makes a new session current, restarts its interval timing and in-memory
// history, and writes its empty summary row. The session that was current is
// not ended; the user's earlier sessions that were never ended are closed
// from their stored rows first. Fails with the clock error (nothing changed but the counter) or
// with the store's error text, in which case the new session is current all
// the same.
std::expected<std::string, std::string> start_new_session(ActivityLogger& logger, std::optional<std::string> user_id);

// A copy of current_session_id; empty when no session is active.
std::string get_current_session_id(const AppState& state);

// Whole seconds since the current session began, on the boot-time clock: the
// real time it has run (a suspend included), whatever the wall clock did.
std::uint64_t current_session_seconds(const AppState& state);

}  // namespace velkorin
