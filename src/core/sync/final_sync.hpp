#pragma once
// The last sync pass of a run, on its way out: what is still unsynced (the
// tail interval tracking's stop just stored among it) is sent once, and the
// exit gives up on the pass at the hub's final-sync limit while it still runs.
#include "core/sync/sync_hub.hpp"

namespace velkorin::sync {

// Reports the pass's outcome, or that its limit passed.
void final_sync(SyncHub& hub);

}  // namespace velkorin::sync
