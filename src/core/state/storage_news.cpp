#include "core/state/storage_news.hpp"

namespace velkorin {

bool StorageNews::became_full() {
  if (full_.exchange(true)) return false;
  tell();
  return true;
}

bool StorageNews::has_room() {
  if (!full_.exchange(false)) return false;
  tell();
  return true;
}

nlohmann::json StorageNews::status() const {
  const bool full = full_.load();
  return {{"full", full}, {"message", full ? nlohmann::json(kStorageFullText) : nlohmann::json(nullptr)}};
}

void StorageNews::tell() const {
  // An event that cannot be sent is dropped: a page loaded later asks.
  if (auto* app = app_.load()) (void)emit_json(*app, "storage-status", status());
}

}  // namespace velkorin
