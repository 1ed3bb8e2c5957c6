#pragma once
// What the stand-in service keeps across its restarts, so that a demo started
// again shows the same day: one JSON document of named sections (the uploads
// it accepted, the requests filed, the saved profiles, the sign-ins it issued)
// in "kept.json", and the pictures it received as files beside it. Every
// change writes the document whole to a temporary file in the same folder and
// renames it into place, so a stand-in killed at any moment leaves the last
// whole document. Without a folder nothing is kept (the in-process tests).
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkorin::standin {

class KeptStore {
public:
  // Reads what an earlier run kept in `folder` (empty: keeps nothing).
  explicit KeptStore(std::filesystem::path folder = {});

  // Why the kept document could not be read at start (empty when it was, or
  // when there was none); such a store is never written over.
  const std::string& load_error() const { return load_error_; }
  const std::filesystem::path& folder() const { return folder_; }

  // The section of that name; null when none was kept.
  nlohmann::json section(std::string_view name) const;
  // Replaces the section and writes the document; false when it could not be written.
  bool put(std::string_view name, nlohmann::json value);
  // Adds `value` to the end of the list kept under that name, and writes the document.
  bool append(std::string_view name, nlohmann::json value);

  // A file kept beside the document (a received picture), written the same way
  // (without a folder, kept in memory).
  bool put_file(const std::string& name, std::string_view content);
  std::optional<std::string> file(const std::string& name) const;

  // The folder a stand-in program keeps its store in: the user's data folder.
  static std::filesystem::path default_folder();
  // Removes what is kept there, so the next start is a fresh one.
  static bool forget(const std::filesystem::path& folder);

private:
  bool write_locked();

  std::filesystem::path folder_;
  std::string load_error_;
  mutable std::mutex mutex_;
  nlohmann::json document_ = nlohmann::json::object();
  std::map<std::string, std::string> memory_files_;  // without a folder
};

}  // namespace velkorin::standin
