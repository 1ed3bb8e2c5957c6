#pragma once
// Logger session identifiers: the local creation time "%Y%m%d_%H%M%S", a
// process-wide counter of at least four digits and eight hex digits of a random
// UUID, joined by underscores ("20260301_090000_0001_3f2a9c1e").
#include <cstdint>
#include <string>
#include <string_view>

#include <date/tz.h>

namespace velkorin {

struct AppState;

std::string format_session_id(date::local_seconds created, std::uint64_t counter, std::string_view uuid);

// A new identifier from the state's clock, zone and id source; takes the next
// value of session_id_counter. Never fails.
std::string generate_session_id(AppState& state);

}  // namespace velkorin
