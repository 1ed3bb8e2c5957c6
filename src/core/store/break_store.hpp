#pragma once
// The rows a break writes and reads: its own `breaks` row, and the summary row
// of a break-only session (a session of its own for a break taken while the
// logger has none). A break-only row's `break_sessions` holds the ids of its
// breaks as a JSON array of texts; logger sessions keep break objects in the
// same column.
#include "core/model/breaks.hpp"
#include "core/store/db.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

// A zero summary row starting and ending at `start_time`; an existing row of
// that id stays as it is.
db::DbResult<void> create_break_only_session(const db::PoolSlot& pool, std::string_view session_id,
                                             std::string_view user_id, std::string_view org_id,
                                             std::string_view device_id, std::string_view device_name,
                                             std::int64_t start_time);

// Stores `row` as an open break of the user and organisation (decimal ids, or
// empty texts when nobody is signed in), created at its start.
db::DbResult<void> insert_break(const db::PoolSlot& pool, const ActiveBreak& row, std::string_view user_id,
                                std::string_view org_id);

// The session a break belongs to; none when no row has that id.
db::DbResult<std::optional<std::string>> get_break_session_id(const db::PoolSlot& pool, std::string_view break_id);

// Adds a finished break to its break-only session: the break's id joins the
// session's list and the session takes the break's end and duration (and its
// start, when that is earlier: a wall clock set back during the break). A
// session with intervals is a logger session and stays unchanged.
db::DbResult<void> update_break_only_session(const db::PoolSlot& pool, std::string_view session_id,
                                             std::string_view break_id, std::int64_t end_time,
                                             std::int64_t duration_seconds);

// The session's closed breaks, oldest start first.
db::DbResult<std::vector<BreakRecord>> get_session_breaks(const db::PoolSlot& pool, std::string_view session_id);

// The user's newest break without an end, if any.
db::DbResult<std::optional<ActiveBreak>> get_open_break(const db::PoolSlot& pool, std::string_view user_id);

// `list` (a JSON array of break ids as stored; anything unreadable counts as
// empty) with `break_id` appended, as compact JSON text.
std::string append_break_id(std::string_view list, std::string_view break_id);

}  // namespace velkorin
