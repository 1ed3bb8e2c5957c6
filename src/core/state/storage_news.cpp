#include "core/state/storage_news.hpp"

#include <fmt/format.h>

namespace velkorin {

std::optional<std::string> store_unavailable(const db::PoolSlot& slot) {
  auto failure = slot.failure();
  if (!failure) return std::nullopt;
  return fmt::format("The local store could not be opened, so nothing could be recorded: {}", *failure);
}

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
  nlohmann::json message = nullptr;
  if (full) message = kStorageFullText;
  else if (auto unavailable = store_unavailable(store_)) message = std::move(*unavailable);
  return {{"full", full}, {"message", std::move(message)}};
}

void StorageNews::tell() const {
  // An event that cannot be sent is dropped: a page loaded later asks.
  if (auto* app = app_.load()) (void)emit_json(*app, "storage-status", status());
}

}  // namespace velkorin
