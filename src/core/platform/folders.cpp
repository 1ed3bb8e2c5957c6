#include "core/platform/folders.hpp"

#include "core/base/log.hpp"
#include "core/platform/files.hpp"

#include <fmt/format.h>
#include <fmt/std.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

namespace velkorin {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> absolute_var(const Env& env, std::string_view name) {
  auto value = env.get_unicode(name);
  // The XDG rules ignore relative values.
  if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
  return fs::path(*value);
}

// The documents folder as xdg-user-dirs records it: XDG_DOCUMENTS_DIR="$HOME/…"
// in user-dirs.dirs; a missing or odd entry falls back to ~/Documents.
fs::path documents_folder(const fs::path& home, const fs::path& config_home) {
  // Read like every other file: a FIFO in its place must not hang the start.
  std::istringstream in(read_file(config_home / "user-dirs.dirs").value_or(""));
  std::string line;
  static const std::regex entry(R"re(^\s*XDG_DOCUMENTS_DIR\s*=\s*"(.*)"\s*$)re");
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    std::string value = m[1];
    if (value.starts_with("$HOME")) return home / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value[0] == '/') return fs::path(value);
  }
  return home / "Documents";
}

}  // namespace

std::expected<Folders, std::string> Folders::from_env(const Env& env, bool development) {
  auto home = absolute_var(env, "HOME");
  if (!home) return std::unexpected("Failed to get data directory");
  Folders f;
  f.home = *home;
  f.data_home = absolute_var(env, "XDG_DATA_HOME").value_or(*home / ".local" / "share");
  f.config_home = absolute_var(env, "XDG_CONFIG_HOME").value_or(*home / ".config");
  f.documents = documents_folder(f.home, f.config_home);
  // A folder of our own in the session's runtime folder, which is the user's
  // to arrange (its mode is left as it is). Without one, a folder below the
  // user's own cache folder: one in /tmp another user could make first, and so
  // keep us from starting.
  const auto cache_home = absolute_var(env, "XDG_CACHE_HOME").value_or(*home / ".cache");
  const auto session_runtime = absolute_var(env, "XDG_RUNTIME_DIR");
  f.runtime = session_runtime ? *session_runtime / "velkorin" : cache_home / "velkorin" / "run";
  f.development = development;
  return f;
}

Folders Folders::rooted_at(const fs::path& root, bool development) {
  Folders f;
  f.home = root / "home";
  f.data_home = root / "data";
  f.config_home = root / "config";
  f.documents = root / "documents";
  f.runtime = root / "runtime";
  f.development = development;
  return f;
}

std::expected<fs::path, std::string> Folders::ensure_runtime() const {
  if (auto ok = ensure_private_dir(runtime); !ok) return std::unexpected(ok.error());
  return runtime;
}

std::expected<void, std::string> ensure_private_dir(const fs::path& dir) {
  std::error_code ec;
  if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(fmt::format("cannot create {}: {}", dir, std::strerror(errno)));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0)
    return std::unexpected(fmt::format("cannot inspect {}: {}", dir, std::strerror(errno)));
  // Someone else's folder or a planted link must never hold our secrets.
  if (S_ISLNK(st.st_mode)) return std::unexpected(fmt::format("{} is a symbolic link, not a folder", dir));
  if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("{} is not a folder", dir));
  if (st.st_uid != ::getuid())
    return std::unexpected(fmt::format("{} belongs to another user (uid {})", dir, st.st_uid));
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return std::unexpected(fmt::format("cannot make {} private: {}", dir, std::strerror(errno)));
  return {};
}

bool is_development_mode(const Env& env) {
  const std::string dev_mode = env.get_unicode("DEV_MODE").value_or("");
  const std::string api = env.get_unicode("API_BASE_URL").value_or(VELKORIN_DEVELOPMENT_ORIGIN);
  log::out("🐛 Debug - DEV_MODE env var: '{}'\n", log::escape_controls(dev_mode));
  log::out("🐛 Debug - API_BASE_URL: '{}'\n", log::redact_url(api));
  const bool result =
      dev_mode == "1" || api.find("localhost") != std::string::npos || api.find("127.0.0.1") != std::string::npos;
  log::out("🐛 Debug - is_development_mode result: {}\n", result);
  return result;
}

std::expected<fs::path, std::string> get_app_data_dir(const Folders& folders) {
  if (folders.data_home.empty()) return std::unexpected("Failed to get data directory");
  return folders.app_data();
}

void report_app_data_dir(const Folders& folders) {
  log::out("📁 Using app data directory: {}\n", folders.app_data().string());
  log::out("🔧 Mode: {}\n", folders.development ? "DEVELOPMENT" : "PRODUCTION");
}

}  // namespace velkorin
