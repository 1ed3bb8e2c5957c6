#pragma once
// What the updater reports to the front end: the update check's result and the
// download progress event's payload. Written only, compact, keys in declaration order.
//
//   serialize_update_check_result(r), serialize_download_progress(p)
#include <cstdint>
#include <optional>
#include <string>

#include "core/json/write.hpp"

namespace velkorin {

struct UpdateCheckResult {
  bool available = false;
  std::string current_version;
  std::optional<std::string> latest_version;
  std::optional<std::string> release_notes;

  bool operator==(const UpdateCheckResult&) const = default;
};

struct DownloadProgress {
  std::uint64_t downloaded = 0;        // bytes so far
  std::optional<std::uint64_t> total;  // when the server announced a size
  double percentage = 0.0;

  bool operator==(const DownloadProgress&) const = default;
};

void write_value(json::Writer& w, const UpdateCheckResult& r);
void write_value(json::Writer& w, const DownloadProgress& p);

std::string serialize_update_check_result(const UpdateCheckResult& r);
std::string serialize_download_progress(const DownloadProgress& p);

}  // namespace velkorin
