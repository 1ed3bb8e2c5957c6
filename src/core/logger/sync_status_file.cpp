#include "core/logger/sync_status_file.hpp"

#include "core/platform/files.hpp"
#include "core/store/device.hpp"

namespace velkorin {

std::expected<std::filesystem::path, std::string> sync_status_path(const Folders& folders) {
  auto data = get_data_dir(folders);
  if (!data) return std::unexpected(data.error());
  return *data / "sync_status.json";
}

std::expected<SyncStatus, std::string> load_sync_status(const Folders& folders) {
  auto path = sync_status_path(folders);
  if (!path) return std::unexpected(path.error());
  std::error_code ec;
  if (!std::filesystem::exists(*path, ec)) return SyncStatus{};
  auto text = read_file(*path);
  if (!text) return std::unexpected(text.error());
  return read_sync_status(*text);
}

std::expected<void, std::string> save_sync_status(const Folders& folders, const SyncStatus& status) {
  auto path = sync_status_path(folders);
  if (!path) return std::unexpected(path.error());
  return write_file_atomic(*path, write_sync_status(status));
}

std::expected<bool, std::string> is_session_archived(const Folders& folders, std::string_view session_id) {
  auto status = load_sync_status(folders);
  if (!status) return std::unexpected(status.error());
  auto entry = status->synced_sessions.find(std::string(session_id));
  return entry != status->synced_sessions.end() && entry->second.archived;
}

}  // namespace velkorin
