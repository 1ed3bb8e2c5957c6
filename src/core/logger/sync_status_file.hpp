#pragma once
// "sync_status.json" in the data folder: per session, when it was synced,
// whether its files were archived and how many rows it held. The archive is
// its only writer (one run at a time); every save replaces the file whole.
#include "core/model/session_files.hpp"
#include "core/platform/folders.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkorin {

std::expected<std::filesystem::path, std::string> sync_status_path(const Folders& folders);

// An empty status when the file does not exist; the read or JSON error otherwise.
std::expected<SyncStatus, std::string> load_sync_status(const Folders& folders);
std::expected<void, std::string> save_sync_status(const Folders& folders, const SyncStatus& status);

// The entry's archived mark; false when the session has no entry.
std::expected<bool, std::string> is_session_archived(const Folders& folders, std::string_view session_id);

}  // namespace velkorin
