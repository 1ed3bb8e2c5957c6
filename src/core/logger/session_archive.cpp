#include "core/logger/session_archive.hpp"
#include "core/base/log.hpp"
#include "core/base/utf8.hpp"

#include "core/logger/activity_logger.hpp"
#include "core/logger/session_file_names.hpp"
#include "core/logger/sync_status_file.hpp"
#include "core/platform/env.hpp"
#include "core/platform/private_dir.hpp"
#include "core/store/device.hpp"
#include "core/store/session_sync_flag.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>

#include <cerrno>

namespace velkorin {
namespace {

namespace fs = std::filesystem;

std::string_view short_id(std::string_view id) { return id.substr(0, 8); }

std::unexpected<std::string> io_error(const std::error_code& ec) { return std::unexpected(ec.message()); }

// A file or folder name as text; `fallback` when it is not valid UTF-8.
std::string name_or(const fs::path& path, std::string_view fallback) {
  std::string name = path.filename().string();
  return is_valid_utf8(name) ? name : std::string(fallback);
}

// Moves the files of `from` whose names match into `target`; the number moved,
// or the error of the step that failed. A folder that cannot be listed moves nothing.
template <class Matches, class Report>
std::expected<int, std::string> move_matching(const fs::path& from, const FileHandle& target, Matches matches,
                                              Report report) {
  std::error_code ec;
  fs::directory_iterator it(from, ec);
  if (ec) return 0;
  int moved = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return io_error(ec);
    const std::string name = name_or(it->path(), "");
    if (!matches(name)) continue;
    // Into the archive folder as checked, never through a link put in its place.
    if (::renameat(AT_FDCWD, it->path().c_str(), target.get(), name.c_str()) != 0)
      return io_error(std::error_code(errno, std::system_category()));
    ++moved;
    report(name);
  }
  if (ec) return io_error(ec);
  return moved;
}

}  // namespace

std::expected<bool, std::string> check_session_synced(const AppState& state, std::string_view session_id) {
  auto synced = db::is_session_synced(state.db, session_id);
  if (!synced) return std::unexpected(synced.error().display());
  return *synced;
}

std::expected<void, std::string> archive_session_files(ActivityLogger& logger, std::string_view session_id) {
  auto archived = is_session_archived(logger.folders, session_id);
  if (!archived) return std::unexpected(archived.error());
  if (*archived) return {};
  auto synced = check_session_synced(logger.state, session_id);
  if (!synced) return std::unexpected(synced.error());
  if (!*synced) return std::unexpected(std::string("Session not synced"));
  log::out("📦 Archiving session {}...\n", short_id(session_id));

  auto data = get_data_dir(logger.folders);
  if (!data) return std::unexpected(data.error());
  // The archive's folders are made 0700, none of them through a link.
  const auto archive_folder = [&](const fs::path& relative) { return open_private_dir(*data, "archives" / relative); };
  if (auto made = archive_folder({}); !made) return std::unexpected(made.error());
  std::error_code ec;
  const auto holds_session = [&](std::string_view name, std::string_view prefix) {
    return name.starts_with(prefix) && name.find(session_id) != std::string_view::npos;
  };

  int moved = 0;
  // The live folders are read only when they are folders, not links.
  const auto is_folder = [&](const fs::path& path) { return fs::is_directory(fs::symlink_status(path, ec)); };
  if (fs::directory_iterator logs(*data / "logs", ec); !ec && is_folder(*data / "logs")) {
    for (; logs != fs::directory_iterator(); logs.increment(ec)) {
      if (ec) return io_error(ec);
      if (!fs::is_directory(logs->symlink_status(ec))) continue;
      const std::string folder = name_or(logs->path(), "unknown");
      auto target = archive_folder(fs::path("logs") / folder);
      if (!target) return std::unexpected(target.error());
      auto count = move_matching(
          logs->path(), *target,
          [&](std::string_view name) {
            return holds_session(name, kIntervalsPrefix) || holds_session(name, kBrowserEventsPrefix);
          },
          [&](const std::string& name) { log::out("  📁 Moved logs/{}/{}\n", folder, name); });
      if (!count) return std::unexpected(count.error());
      moved += *count;
    }
    if (ec) return io_error(ec);
  }
  ec.clear();
  if (is_folder(*data / "sessions")) {
    auto target = archive_folder("sessions");
    if (!target) return std::unexpected(target.error());
    auto count = move_matching(
        *data / "sessions", *target, [&](std::string_view name) { return holds_session(name, kSummaryPrefix); },
        [](const std::string& name) { log::out("  📁 Moved sessions/{}\n", name); });
    if (!count) return std::unexpected(count.error());
    moved += *count;
  }

  if (moved > 0) {
    auto status = load_sync_status(logger.folders);
    if (!status) return std::unexpected(status.error());
    // Only an existing entry is marked; nothing here creates one.
    if (auto entry = status->synced_sessions.find(std::string(session_id)); entry != status->synced_sessions.end())
      entry->second.archived = true;
    if (auto saved = save_sync_status(logger.folders, *status); !saved) return std::unexpected(saved.error());
    log::out("✅ Archived {} files for session {}\n", moved, short_id(session_id));
  }
  return {};
}

std::expected<std::string, std::string> archive_synced_sessions(ActivityLogger& logger, std::string_view session_id) {
  std::lock_guard turn(logger.state.logger.archive_mutex);
  auto synced = check_session_synced(logger.state, session_id);
  if (!synced) return std::unexpected(synced.error());

  std::string report;
  if (!*synced) {
    report += "⏭️ Session not synced, skipping\n";
  } else if (auto archived = archive_session_files(logger, session_id); !archived) {
    report += fmt::format("⚠️ Failed to archive: {}\n", archived.error());
  } else {
    report += fmt::format("✅ Archived session {}\n", short_id(session_id));
  }

  if (auto removed = cleanup_old_archives(logger); !removed)
    report += fmt::format("⚠️ Cleanup failed: {}\n", removed.error());
  else if (*removed > 0) report += fmt::format("🧹 Cleaned {} files\n", *removed);
  return report;
}

}  // namespace velkorin
