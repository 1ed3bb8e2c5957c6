#pragma once
// An interval handed in by the page, stored like a measured one so the next
// pass sends it, and the reset of the user's last sync time.
#include "core/model/activity_interval_data.hpp"
#include "core/state/app_state.hpp"

#include <expected>
#include <string>

namespace velkorin::sync {

// "Activity data stored successfully" (also when the id already exists), or the store's error.
std::expected<std::string, std::string> store_activity_data(AppState& state, const ActivityIntervalData& data);
// Sets the signed-in user's last sync time to 0.
std::expected<std::string, std::string> reset_sync_state(AppState& state);

}  // namespace velkorin::sync
