#pragma once
// A session the program never ended (it was killed or crashed) keeps the empty
// summary row it began with. The next session start closes such a row from
// what was stored for the session: its intervals and breaks, ending where the
// last of them ends.
#include <cstdint>
#include <string_view>

namespace velkorin {

class ActivityLogger;

// Closes the user's unended sessions but the current one. The number closed;
// a session that cannot be read or written is printed and left for the next
// start.
std::uint64_t close_unended_sessions(ActivityLogger& logger, std::string_view user_id);

}  // namespace velkorin
