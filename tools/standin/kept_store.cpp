#include "standin/kept_store.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace velkorin::standin {
namespace {

constexpr const char* kDocument = "kept.json";

// Writes `content` to a temporary file beside `target` and renames it into place.
bool write_whole(const std::filesystem::path& target, std::string_view content) {
  auto temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  return !ec;
}

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the service received about a person is theirs alone: folders 0700.
bool private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::create_directories(folder, ec))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  return std::filesystem::is_directory(folder, ec);
}

// A kept file's name is one plain segment, never a path out of the folder.
bool plain_name(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

KeptStore::KeptStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  const auto path = folder_ / kDocument;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  const auto text = read_whole(path);
  auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!parsed.is_object()) {
    load_error_ = path.string() + " is not a kept document";
    return;
  }
  document_ = std::move(parsed);
}

nlohmann::json KeptStore::section(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto it = document_.find(name);
  return it == document_.end() ? nlohmann::json() : *it;
}

bool KeptStore::put(std::string_view name, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  document_[std::string(name)] = std::move(value);
  return write_locked();
}

bool KeptStore::append(std::string_view name, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  auto& list = document_[std::string(name)];
  if (!list.is_array()) list = nlohmann::json::array();
  list.push_back(std::move(value));
  return write_locked();
}

bool KeptStore::write_locked() {
  if (folder_.empty() || !load_error_.empty()) return folder_.empty();
  if (private_folder(folder_) && write_whole(folder_ / kDocument, document_.dump())) return true;
  // The service goes on answering from memory; what it received since is lost at its end.
  std::fprintf(stderr, "⚠️ Cannot keep what the stand-in received in %s\n", folder_.c_str());
  return false;
}

bool KeptStore::put_file(const std::string& name, std::string_view content) {
  if (!plain_name(name) || !load_error_.empty()) return false;
  if (folder_.empty()) {
    std::lock_guard lock(mutex_);
    memory_files_[name] = std::string(content);
    return true;
  }
  return private_folder(folder_ / "files") && write_whole(folder_ / "files" / name, content);
}

std::optional<std::string> KeptStore::file(const std::string& name) const {
  if (!plain_name(name)) return std::nullopt;
  if (folder_.empty()) {
    std::lock_guard lock(mutex_);
    const auto it = memory_files_.find(name);
    return it == memory_files_.end() ? std::nullopt : std::optional(it->second);
  }
  return read_whole(folder_ / "files" / name);
}

std::filesystem::path KeptStore::default_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::filesystem::path(data) / "velkorin-standin";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local/share/velkorin-standin";
}

bool KeptStore::forget(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove(folder / kDocument, ec);
  if (ec) return false;
  std::filesystem::remove_all(folder / "files", ec);
  return !ec;
}

}  // namespace velkorin::standin
