#pragma once
// Storing a closed interval, whether the logger closed it or the tail flush
// saved it: it is written after every interval the store refused before it
// (see UnstoredIntervals), and each one written counts in the time statistics
// and, while its session is current, in the in-memory history.
#include "core/logger/unstored_intervals.hpp"
#include "core/tracking/app_state.hpp"

namespace velkorin {

UnstoredWrite store_interval(AppState& state, const ActivityInterval& interval);

// True when the store refused for lack of room (the disk or the database is full).
bool is_storage_full(const db::DbError& error);

// What the page is told, once, while the store has no room.
inline constexpr const char* kStorageFullText =
    "Storage full: the disk has no room for tracked activity. It is kept in memory and saved as soon as there is "
    "space again.";

}  // namespace velkorin
