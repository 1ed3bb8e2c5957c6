#pragma once
// Whether the store has room for what tracking writes. A write refused for
// lack of room (the disk or the database is full) tells the pages at once, and
// they show it on every screen until a write succeeds again; then they are
// told the store has room, and the day's totals that could not be saved
// meanwhile are saved.
//
// The news is the event "storage-status" with {"full": bool, "message": text
// while full, else null}; get_storage_status answers the same for a page that
// was (re)loaded meanwhile.
#include "core/runtime/app_handle.hpp"

#include <atomic>

#include <nlohmann/json.hpp>

namespace velkorin {

// What the pages show while the store is full, in plain words.
inline constexpr const char* kStorageFullText =
    "Storage full: the disk has no room for tracked activity. It is kept in memory and saved as soon as there is "
    "space again.";

class StorageNews {
public:
  // Where the news goes; nothing is told before (the pages are not up yet).
  void attach(AppHandle& app) { app_.store(&app); }

  // True when the store was not full until now (the pages are told).
  bool became_full();
  // True when the store was full until now (the pages are told).
  bool has_room();

  nlohmann::json status() const;

private:
  void tell() const;

  std::atomic<AppHandle*> app_{nullptr};
  std::atomic<bool> full_{false};
};

}  // namespace velkorin
