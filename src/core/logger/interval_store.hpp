#pragma once
// Storing a closed interval, whether the logger closed it or the tail flush
// saved it: it is written after every interval the store refused before it
// (see UnstoredIntervals), and each one written counts in the time statistics
// and, while its session is current, in the in-memory history.
#include "core/state/app_state.hpp"
#include "core/state/unstored_intervals.hpp"

namespace velkorin {

// Whether the store took it or refused for lack of room is storage news.
UnstoredWrite store_interval(AppState& state, const ActivityInterval& interval);

}  // namespace velkorin
