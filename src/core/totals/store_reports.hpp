#pragma once
// What a write of tracked activity or of the day's totals tells the storage
// news (state/storage_news.hpp): a refusal for lack of room makes the store
// full, the first write that succeeds once nothing waits in memory gives it
// room again.
#include "core/store/db_error.hpp"

namespace velkorin {

struct AppState;

// A write of tracked activity or of the day's totals was refused with
// `error`; only a lack of room is news.
void report_store_refusal(AppState& state, const db::DbError& error);

// A write succeeded. Once nothing waits in memory for the store any more, a
// full store has room again: the pages hear it and the day totals refused
// meanwhile are saved, each to its own day.
void report_store_write(AppState& state);

}  // namespace velkorin
