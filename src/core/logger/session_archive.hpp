#pragma once
// The archive of session files. After a stop's sync pass, the files of a
// session the service has received move from the live "logs" and "sessions"
// folders of the data folder into "archives"; archived material older than
// 45 days is then removed. Archive runs take turns, so their moves and their
// updates of "sync_status.json" never interleave.
#include "core/platform/folders.hpp"
#include "core/state/app_state.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkorin {

class ActivityLogger;

// The whole run for one session; the report text has one line per step
// ("⏭️ Session not synced, skipping", "✅ Archived session {}", "🧹 Cleaned {} files", …).
// Fails only when the synced test itself fails (then nothing else runs).
std::expected<std::string, std::string> archive_synced_sessions(ActivityLogger& logger, std::string_view session_id);

// Moves the session's files into the archive unless they are there already;
// fails with "Session not synced" for a session the service has not received.
std::expected<void, std::string> archive_session_files(ActivityLogger& logger, std::string_view session_id);

// Removes archived log folders whose date lies more than 45 days back and
// archived summaries not modified for more than 45 days, with their entries
// in "sync_status.json"; the number of files removed.
std::expected<std::uint64_t, std::string> cleanup_old_archives(ActivityLogger& logger);

std::expected<bool, std::string> check_session_synced(const AppState& state, std::string_view session_id);

}  // namespace velkorin
