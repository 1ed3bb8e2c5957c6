#pragma once
// The worker threads of tracking runs that stop and exit wait for: each is
// registered in tracking_threads and taken out (joined or let go) exactly once.
#include "core/platform/clock.hpp"
#include "core/state/app_state.hpp"

#include <chrono>
#include <thread>

namespace velkorin {

void register_tracking_thread(AppState& state, std::jthread thread);

// Takes every registered thread out of the list, asks each to stop and joins
// them in order while less than `budget` has passed since `t0`; the rest run
// on detached. Never waits for the list's lock: when someone else holds it,
// nothing is done. False when the budget ran out before every thread was joined.
bool join_tracking_threads(AppState& state, Clock& clock, Clock::SteadyTime t0,
                           std::chrono::milliseconds budget = std::chrono::seconds(5));

}  // namespace velkorin
