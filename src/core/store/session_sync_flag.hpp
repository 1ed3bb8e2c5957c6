#pragma once
// Whether the service has received a logger session: its summary row exists
// and its synced_to_server column holds exactly the integer 1.
#include "core/store/db.hpp"

#include <string_view>

namespace velkorin::db {

DbResult<bool> is_session_synced(const PoolSlot& slot, std::string_view session_id);

}  // namespace velkorin::db
