#pragma once
// The front end's key-value store: one JSON object per file in the
// application-data folder ("store.dat"). Changes stay in memory until the page
// saves; a save writes the whole file atomically with mode 0600.
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin {

class StoreFile {
public:
  explicit StoreFile(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file (a missing file is an empty store). A file that is not a
  // JSON object is an error and is left untouched.
  std::expected<void, std::string> reload();
  std::expected<void, std::string> save() const;

  std::optional<nlohmann::json> get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);
  void clear();
  nlohmann::json keys() const;
  nlohmann::json values() const;
  nlohmann::json entries() const;
  size_t length() const;

private:
  std::filesystem::path path_;
  mutable std::mutex mutex_;
  std::map<std::string, nlohmann::json> values_;
};

// The stores a page has opened, by file name. Only plain file names are
// accepted: a page must not read or write anywhere else.
class StoreFiles {
public:
  explicit StoreFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::expected<std::shared_ptr<StoreFile>, std::string> load(const std::string& name);
  std::expected<std::shared_ptr<StoreFile>, std::string> opened(const std::string& name) const;

  // One store operation as a page sends it: {path, key, value}.
  std::expected<nlohmann::json, std::string> call(std::string_view operation, const nlohmann::json& args);

private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<StoreFile>> stores_;
};

}  // namespace velkorin
