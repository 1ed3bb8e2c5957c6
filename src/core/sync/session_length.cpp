#include "core/sync/session_length.hpp"

#include "core/base/log.hpp"
#include "core/logger/sessions.hpp"
#include "core/store/activity_store.hpp"

namespace velkorin::sync {

std::optional<std::int64_t> session_real_seconds(const AppState& state, std::string_view session_id) {
  if (!session_id.empty() && get_current_session_id(state) == session_id)
    return static_cast<std::int64_t>(current_session_seconds(state));
  auto stored = db::get_ended_session_duration(state.db, session_id);
  if (!stored) {
    log::err("⚠️ Failed to read the length of session {}: {}\n", session_id, stored.error().display());
    return std::nullopt;
  }
  return *stored;
}

}  // namespace velkorin::sync
