#pragma once
// The worker threads of tracking runs that stop and exit wait for: each is
// registered in tracking_threads and taken out (joined or let go) exactly once.
#include "core/platform/clock.hpp"
#include "core/state/app_state.hpp"

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace velkorin {

// Starts a thread running `body` that is in the list before `body` runs, so a
// stop that takes the list after this call began finds it.
void start_tracking_thread(AppState& state, std::function<void(std::stop_token)> body);

// Takes every registered thread out of the list, asks each to stop and joins
// them in order while less than `budget` has passed since `t0`; the rest run
// on detached. Waits up to a second for the list's lock, so a thread being
// listed at that moment is still stopped while a stuck holder keeps no stop or
// exit waiting. False when the lock or the budget ran out before every thread
// was joined.
bool join_tracking_threads(AppState& state, Clock& clock, Clock::SteadyTime t0,
                           std::chrono::milliseconds budget = std::chrono::seconds(5));

}  // namespace velkorin
