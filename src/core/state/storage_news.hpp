#pragma once
// Whether the store can keep what tracking writes. A write refused for lack
// of room (the disk or the database is full) tells the pages at once, and
// they show it on every screen until a write succeeds again; then they are
// told the store has room, and the day's totals that could not be saved
// meanwhile are saved. A store that could not be opened at all keeps nothing
// for the rest of the run: the pages show why from the start.
//
// The news is the event "storage-status" with {"full": bool, "message": text
// while full or while the store could not be opened, else null};
// get_storage_status answers the same for a page that was (re)loaded meanwhile.
#include "core/runtime/app_handle.hpp"
#include "core/store/db.hpp"

#include <atomic>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin {

// What the pages show while the store is full, in plain words.
inline constexpr const char* kStorageFullText =
    "Storage full: the disk has no room for tracked activity. It is kept in memory and saved as soon as there is "
    "space again.";

// Why nothing can be signed in or tracked: the store in `slot` could not be
// opened (its own failure follows). None while it opened or is still opening.
std::optional<std::string> store_unavailable(const db::PoolSlot& slot);

class StorageNews {
public:
  explicit StorageNews(const db::PoolSlot& store) : store_(store) {}

  // Where the news goes; nothing is told before (the pages are not up yet).
  void attach(AppHandle& app) { app_.store(&app); }

  // True when the store was not full until now (the pages are told).
  bool became_full();
  // True when the store was full until now (the pages are told).
  bool has_room();
  // Tells the pages the store could not be opened (once its slot holds why).
  void store_failed() const { tell(); }

  nlohmann::json status() const;

private:
  void tell() const;

  const db::PoolSlot& store_;
  std::atomic<AppHandle*> app_{nullptr};
  std::atomic<bool> full_{false};
};

}  // namespace velkorin
