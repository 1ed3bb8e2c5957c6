#include "core/base/log.hpp"
#include "core/base/utf8.hpp"
#include "core/logger/session_archive.hpp"

#include "core/activity/unicode_text.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/session_file_names.hpp"
#include "core/logger/sync_status_file.hpp"
#include "core/platform/env.hpp"
#include "core/platform/private_dir.hpp"
#include "core/store/device.hpp"
#include "core/time/local_date.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace velkorin {
namespace {

namespace fs = std::filesystem;
constexpr auto kRetention = std::chrono::seconds{3'888'000};  // 45 days

std::unexpected<std::string> cleanup_error(const std::error_code& ec) { return std::unexpected(ec.message()); }

// Identifiers of the removed sessions, each once, in the order first seen.
void note_session(std::vector<std::string>& ids, const fs::path& file) {
  auto id = session_id_from_file_name(to_valid_utf8(file.filename().string()));
  if (id && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(std::move(*id));
}

// Local midnight of `day`; none when a clock change makes it missing or doubled.
std::optional<Clock::SystemTime> local_midnight(date::year_month_day day, const date::time_zone* zone) {
  const auto info = zone->get_info(date::local_seconds{date::local_days{day}});
  if (info.result != date::local_info::unique) return std::nullopt;
  return Clock::SystemTime{date::local_days{day}.time_since_epoch() - info.first.offset};
}

}  // namespace

std::expected<std::uint64_t, std::string> cleanup_old_archives(ActivityLogger& logger) {
  auto data = get_data_dir(logger.folders);
  if (!data) return std::unexpected(data.error());
  const fs::path archive = *data / "archives";
  // Only folders of ours are listed and emptied: a link in the place of one
  // would have files elsewhere removed.
  const auto present = [&](const fs::path& relative) -> std::expected<bool, std::string> {
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(*data / relative, missing))) return false;
    if (auto folder = open_private_dir(*data, relative, Missing::refuse); !folder)
      return std::unexpected(folder.error());
    return true;
  };
  const auto archives = present("archives");
  if (!archives) return std::unexpected(archives.error());
  if (!*archives) return 0;
  const auto logs = present("archives/logs");
  if (!logs) return std::unexpected(logs.error());
  const auto sessions = present("archives/sessions");
  if (!sessions) return std::unexpected(sessions.error());
  std::error_code ec;
  const auto now = logger.state.clock.now();
  const auto cutoff = now - kRetention;
  std::uint64_t removed = 0;
  std::vector<std::string> ids;

  // Archived log folders are judged by the date in their name.
  if (fs::directory_iterator it(archive / "logs", ec); *logs && !ec) {
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return cleanup_error(ec);
      if (!fs::is_directory(it->symlink_status(ec))) continue;
      const std::string name = it->path().filename().string();
      if (!is_valid_utf8(name)) continue;  // not a date
      auto day = parse_date(name);
      if (!day) continue;
      const auto start = local_midnight(*day, logger.state.zone.get());
      if (!start) {
        // Such a folder is left for a later clean-up rather than ending this one.
        log::out("⚠️ Skipping archived log folder {}: its local midnight is ambiguous across a clock change\n",
                 name);
        continue;
      }
      if (*start >= cutoff) continue;
      if (fs::directory_iterator files(it->path(), ec); !ec) {
        for (; files != fs::directory_iterator(); files.increment(ec)) {
          if (ec) return cleanup_error(ec);
          ++removed;
          note_session(ids, files->path());
        }
        if (ec) return cleanup_error(ec);
      }
      ec.clear();
      fs::remove_all(it->path(), ec);
      if (ec) return cleanup_error(ec);
    }
    if (ec) return cleanup_error(ec);
  }

  // Archived summaries are judged by their modification time.
  ec.clear();
  if (fs::directory_iterator it(archive / "sessions", ec); *sessions && !ec) {
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return cleanup_error(ec);
      const auto modified = fs::last_write_time(it->path(), ec);
      if (ec) return cleanup_error(ec);
      const auto modified_at = std::chrono::file_clock::to_sys(modified);
      if (modified_at > now) continue;
      if (std::chrono::floor<std::chrono::seconds>(now - modified_at) <= kRetention) continue;
      note_session(ids, it->path());
      if (it->is_directory(ec)) return cleanup_error(std::make_error_code(std::errc::is_a_directory));
      fs::remove(it->path(), ec);
      if (ec) return cleanup_error(ec);
      ++removed;
    }
    if (ec) return cleanup_error(ec);
  }

  if (!ids.empty()) {
    auto status = load_sync_status(logger.folders);
    if (!status) return std::unexpected(status.error());
    for (const auto& id : ids) status->synced_sessions.erase(id);
    if (auto saved = save_sync_status(logger.folders, *status); !saved) return std::unexpected(saved.error());
  }
  if (removed > 0) log::out("✅ Cleaned up {} files from {} sessions\n", removed, ids.size());
  return removed;
}

}  // namespace velkorin
