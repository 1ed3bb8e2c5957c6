#include "core/state/app_state.hpp"

#include "core/base/log.hpp"
#include "core/model/user_state.hpp"
#include "core/platform/env.hpp"
#include "core/state/session_id.hpp"
#include "core/time/local_zone.hpp"

namespace velkorin {

AppState::AppState(Clock& clock_, LocalZone zone_, db::PoolSlot& db_, IdGenerator new_id_)
    : clock(clock_),
      zone(zone_.empty() ? local_zone(process_env(), clock_) : std::move(zone_)),
      db(db_),
      new_id(std::move(new_id_)),
      user_state_(std::make_unique<UserState>()),
      user_state(*user_state_),
      current_interval_id(clock_, new_id) {
  // The session state starts out holding an identifier (counter 0) that the
  // logger's start-up empties again.
  logger.current_session_id.set(generate_session_id(*this));
}

AppState::~AppState() = default;

void set_paused(AppState& state, bool paused) {
  state.pause_ledger.set(paused, state.clock.steady_now(), state.is_paused);
  state.status_news.tell(state);
}

std::int64_t tracked_seconds(const AppState& state) {
  return std::chrono::floor<std::chrono::seconds>(state.pause_ledger.unpaused(state.clock.steady_now())).count();
}

void init_global_state(const AppState&) { log::out("📊 Global state initialized successfully\n"); }

}  // namespace velkorin
