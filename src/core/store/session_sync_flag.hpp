#pragma once
// Whether the service has received a logger session: its summary row exists
// and its synced_to_server column holds exactly the integer 1; and taking that back.
#include "core/store/db.hpp"

#include <string_view>

namespace velkorin::db {

DbResult<bool> is_session_synced(const PoolSlot& slot, std::string_view session_id);

// Marks the session's summary as not yet received, so its final values are
// sent again even when an earlier pass delivered it mid-session.
DbResult<void> flag_session_for_resync(const PoolSlot& slot, std::string_view session_id);

}  // namespace velkorin::db
