#include "core/app/dotenv.hpp"

#include <fcntl.h>
#include "core/base/log.hpp"
#include "core/platform/files.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace velkorin {
namespace fs = std::filesystem;
namespace {

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

bool valid_name(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

// A quoted value: single quotes are literal, double quotes know \n, \t, \" and \\.
// Whatever follows the closing quote may only be a comment.
std::expected<std::string, std::string> parse_quoted(std::string_view rest) {
  const char quote = rest[0];
  std::string out;
  size_t i = 1;
  for (; i < rest.size() && rest[i] != quote; ++i) {
    if (quote == '"' && rest[i] == '\\' && i + 1 < rest.size()) {
      const char next = rest[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += rest[i];
    }
  }
  if (i >= rest.size()) return std::unexpected("unterminated quoted value");
  const auto tail = trim(rest.substr(i + 1));
  if (!tail.empty() && tail[0] != '#') return std::unexpected("unexpected text after quoted value");
  return out;
}

}  // namespace

std::expected<std::optional<DotenvEntry>, std::string> parse_dotenv_line(std::string_view line) {
  auto text = trim(line);
  if (text.empty() || text[0] == '#') return std::nullopt;
  if (text.starts_with("export ")) text = trim(text.substr(7));
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return std::unexpected("expected NAME=VALUE");
  const auto name = trim(text.substr(0, eq));
  if (!valid_name(name)) return std::unexpected(fmt::format("invalid variable name '{}'", name));
  const auto rest = trim(text.substr(eq + 1));
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    auto value = parse_quoted(rest);
    if (!value) return std::unexpected(value.error());
    return DotenvEntry{std::string(name), std::move(*value)};
  }
  // Unquoted: a " #" starts a comment.
  auto value = rest;
  if (const auto hash = value.find(" #"); hash != std::string_view::npos) value = trim(value.substr(0, hash));
  return DotenvEntry{std::string(name), std::string(value)};
}

std::expected<void, std::string> load_env_file(const fs::path& path, Env& env) {
  auto file = open_regular_file(path);
  if (!file) return std::unexpected(file.error());
  const struct stat& st = file->status;
  if (st.st_uid != ::getuid() && st.st_uid != 0)
    return std::unexpected(fmt::format("refused: owned by uid {}, not by this user or root", st.st_uid));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::unexpected("refused: writable by group or others");
  auto content = read_all(file->handle);
  if (!content) return std::unexpected(content.error());

  size_t start = 0;
  for (size_t number = 1; start <= content->size(); ++number) {
    auto end = content->find('\n', start);
    if (end == std::string::npos) end = content->size();
    const auto line = std::string_view(*content).substr(start, end - start);
    auto entry = parse_dotenv_line(line);
    if (!entry) return std::unexpected(fmt::format("line {}: {}", number, entry.error()));
    if (*entry && !env.get((*entry)->name)) env.set((*entry)->name, (*entry)->value);
    start = end + 1;
  }
  return {};
}

std::vector<fs::path> dotenv_candidates(const std::optional<fs::path>& exe_dir) {
  std::vector<fs::path> list{".env", "../.env", "../../.env"};
  if (exe_dir && !exe_dir->empty()) list.push_back(*exe_dir / ".env");
  return list;
}

std::optional<fs::path> load_dotenv(Env& env, const fs::path& cwd, const std::optional<fs::path>& exe_dir) {
  for (const auto& candidate : dotenv_candidates(exe_dir)) {
    const fs::path path = candidate.is_absolute() ? candidate : cwd / candidate;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (auto loaded = load_env_file(path, env); loaded) {
      log::out("✅ Loaded environment variables from: {}\n", candidate.string());
      return path;
    } else {
      log::out("⚠️ Failed to load .env from {}: {}\n", candidate.string(), loaded.error());
    }
  }
  for (fs::path dir = cwd;; dir = dir.parent_path()) {
    const fs::path path = dir / ".env";
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (auto loaded = load_env_file(path, env); loaded) {
        log::out("✅ Loaded environment variables from default location\n");
        return path;
      } else {
        log::out("⚠️ Failed to load .env from {}: {}\n", path.string(), loaded.error());
      }
      break;
    }
    if (dir == dir.parent_path()) break;
  }
  log::out("⚠️ No .env file found, using system environment variables only\n");
  return std::nullopt;
}

}  // namespace velkorin
