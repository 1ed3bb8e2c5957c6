#pragma once
// Reports for the debug tools: why data does or does not reach the service.
// They only read (force_sync_now_debug runs one on-demand sync), never show a
// token, and answer their text instead of printing it.
#include "core/sync/sync_hub.hpp"

#include <expected>
#include <string>

namespace velkorin::sync {

// Where a token would come from: the sync entry with its expiry, the
// environment, and the lookup's own answer. Lengths and times only, never a token.
std::string token_status_report(const SyncHub& hub);
// The in-memory sync marks and the data folder.
std::string sync_memory_status(const SyncHub& hub);
// The user's last sync time, the current time and the user's undelivered rows.
std::string sync_timestamps_report(const SyncHub& hub);
// The signed-in user as the user state holds it.
std::string user_context_report(const UserState& user);
// Preconditions and counts, then one on-demand sync. Fails with
// "Cannot sync without user context" or the sync's error.
std::expected<std::string, std::string> force_sync_now_debug(SyncHub& hub);
// What the next sync would send, for one sample session; sends nothing.
std::string sync_payload_preview(const SyncHub& hub);
// Sends one made-up session (one interval, one browser event) whose ids start
// with "connection-test-" and whose user is 0, so the service can tell it from
// real data, and reports the answer. Fails only before sending: no token, no
// client, a token unfit for a header.
std::expected<std::string, std::string> api_connection_report(const SyncHub& hub);
// Sends the user's undelivered rows (500 of each kind at most), one request
// per session, while no pass runs, and reports each answer; what the service
// accepts is marked synced exactly as a pass marks it. Each request is bounded
// by the bulk upload's time-out (60 s).
std::string actual_api_call_report(SyncHub& hub);

}  // namespace velkorin::sync
