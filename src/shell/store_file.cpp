#include "shell/store_file.hpp"

#include "core/json/value.hpp"
#include "core/platform/files.hpp"
#include "core/platform/folders.hpp"
#include "core/platform/private_dir.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

namespace velkorin {
namespace fs = std::filesystem;

std::expected<void, std::string> StoreFile::reload() {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 && errno == ENOENT) {
    std::lock_guard lock(mutex_);
    values_.clear();
    return {};
  }
  // Regular file only, never through a link: the page keeps the signed-in
  // user's details here.
  auto text = read_file(path_);
  if (!text) return std::unexpected(text.error());
  auto parsed = json::parse_json(*text);
  if (!parsed) {
    // The reader's own words for the depth limit say nothing of what the file holds.
    const auto reason = parsed.error() == "recursion limit exceeded"
                            ? fmt::format("its JSON is nested deeper than {} levels", json::max_depth)
                            : parsed.error();
    return std::unexpected(fmt::format("{} cannot be read: {}", path_.string(), reason));
  }
  if (!parsed->is_object())
    return std::unexpected(fmt::format("{} holds a JSON {}, not an object", path_.string(), parsed->type_name()));
  std::lock_guard lock(mutex_);
  values_.clear();
  for (auto it = parsed->begin(); it != parsed->end(); ++it) values_[it.key()] = std::move(*it);
  return {};
}

std::expected<void, std::string> StoreFile::save() const {
  nlohmann::json object = nlohmann::json::object();
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : values_) object[key] = value;
  }
  // The page keeps signed-in user details here: owner-only.
  auto dir = open_private_dir(path_.parent_path());
  if (!dir) return std::unexpected(dir.error());
  return write_private_file(*dir, path_.filename().string(), object.dump(2));
}

std::optional<nlohmann::json> StoreFile::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void StoreFile::set(const std::string& key, nlohmann::json value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

bool StoreFile::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool StoreFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  return values_.erase(key) > 0;
}

void StoreFile::clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

nlohmann::json StoreFile::keys() const {
  std::lock_guard lock(mutex_);
  auto out = nlohmann::json::array();
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

nlohmann::json StoreFile::values() const {
  std::lock_guard lock(mutex_);
  auto out = nlohmann::json::array();
  for (const auto& [key, value] : values_) out.push_back(value);
  return out;
}

nlohmann::json StoreFile::entries() const {
  std::lock_guard lock(mutex_);
  auto out = nlohmann::json::array();
  for (const auto& [key, value] : values_) out.push_back(nlohmann::json::array({key, value}));
  return out;
}

size_t StoreFile::length() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

std::expected<std::shared_ptr<StoreFile>, std::string> StoreFiles::load(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::unexpected(fmt::format("invalid store path: {}", name));
  std::lock_guard lock(mutex_);
  if (auto it = stores_.find(name); it != stores_.end()) return it->second;
  // A save killed halfway leaves its temporary file; nothing will finish it.
  remove_stale_temp_files(folder_ / name);
  auto store = std::make_shared<StoreFile>(folder_ / name);
  if (auto loaded = store->reload(); !loaded) return std::unexpected(loaded.error());
  stores_[name] = store;
  return store;
}

std::expected<std::shared_ptr<StoreFile>, std::string> StoreFiles::opened(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = stores_.find(name);
  if (it == stores_.end()) return std::unexpected(fmt::format("store {} is not loaded", name));
  return it->second;
}

std::expected<nlohmann::json, std::string> StoreFiles::call(std::string_view operation, const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
    return std::unexpected("missing store path");
  const std::string name = args["path"];
  if (operation == "load") {
    auto store = load(name);
    if (!store) return std::unexpected(store.error());
    return name;
  }
  auto store = opened(name);
  if (!store) return std::unexpected(store.error());
  auto& s = **store;
  const auto key = [&]() -> std::expected<std::string, std::string> {
    if (!args.contains("key") || !args["key"].is_string()) return std::unexpected("missing store key");
    return args["key"].get<std::string>();
  };
  if (operation == "get" || operation == "has" || operation == "set" || operation == "delete") {
    auto k = key();
    if (!k) return std::unexpected(k.error());
    if (operation == "get") return s.get(*k).value_or(nullptr);
    if (operation == "has") return s.has(*k);
    if (operation == "delete") return s.erase(*k);
    s.set(*k, args.value("value", nlohmann::json()));
    return nullptr;
  }
  if (operation == "clear" || operation == "reset") {
    s.clear();
    return nullptr;
  }
  if (operation == "keys") return s.keys();
  if (operation == "values") return s.values();
  if (operation == "entries") return s.entries();
  if (operation == "length") return s.length();
  if (operation == "reload") {
    if (auto r = s.reload(); !r) return std::unexpected(r.error());
    return nullptr;
  }
  if (operation == "save") {
    if (auto r = s.save(); !r) return std::unexpected(r.error());
    return nullptr;
  }
  return std::unexpected(fmt::format("unknown store operation {}", operation));
}

}  // namespace velkorin
