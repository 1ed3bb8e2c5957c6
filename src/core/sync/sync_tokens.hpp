#pragma once
// The bearer token the sync service sends, kept in step with the page: the
// sync service's own secure-storage entry (service "Velkorin", account
// "access_token") and the service's cached copy. No token is ever printed.
#include "core/sync/sync_hub.hpp"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace velkorin::sync {

// Stores the token as given and caches it in the service. "Access token set successfully".
std::expected<std::string, std::string> set_access_token(SyncHub& hub, std::string_view token);
// Deletes the entry; the cached copy is dropped whatever the storage answers.
// "Access token cleared successfully", or the storage's description.
std::expected<std::string, std::string> clear_access_token(SyncHub& hub);
// Asks the service for a new token ({"platform":"desktop"} to
// "{base}/api/v1/auth/refresh", within `timeout`), stores it and drops the
// cached copy so the next periodic pass looks it up. "Token refreshed successfully".
std::expected<std::string, std::string> refresh_token_if_needed(
    SyncHub& hub, std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace velkorin::sync
