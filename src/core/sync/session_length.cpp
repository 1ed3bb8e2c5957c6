#include "core/sync/session_length.hpp"

#include "core/base/log.hpp"
#include "core/logger/sessions.hpp"
#include "core/store/activity_store.hpp"

namespace velkorin::sync {

std::optional<SessionLength> session_length(const AppState& state, std::string_view session_id) {
  if (!session_id.empty() && get_current_session_id(state) == session_id)
    return SessionLength{.seconds = static_cast<std::int64_t>(current_session_seconds(state))};
  auto stored = db::get_ended_session(state.db, session_id);
  if (!stored) {
    log::err("⚠️ Failed to read the length of session {}: {}\n", session_id, stored.error().display());
    return std::nullopt;
  }
  if (!*stored) return std::nullopt;
  return SessionLength{.seconds = (*stored)->duration, .ended_at = (*stored)->end_time};
}

}  // namespace velkorin::sync
