#pragma once
// The last copy of three service replies per user (the user's profile, the
// projects and the breaks) so the front end can show them offline. One SQLite
// file, "api_cache.db" in the data folder; entries are valid for seven days
// after their last save and stay in the file until replaced, deleted or purged.
#include "core/platform/clock.hpp"
#include "core/platform/folders.hpp"
#include "core/store/sqlite.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin::auth {

enum class CacheKind { Me, Projects, Breaks };

struct ApiCacheEntry {
  std::int64_t user_id = 0;
  std::string data{};
  std::int64_t cached_at = 0;
  std::int64_t expires_at = 0;
};

inline constexpr std::int64_t kApiCacheLifetime = 7 * 24 * 3600;

class ApiCache {
public:
  ApiCache(Folders folders, const Clock& clock) : folders_(std::move(folders)), clock_(clock) {}

  std::expected<std::filesystem::path, std::string> api_cache_db_path();
  std::expected<sqlite::Connection, std::string> open_api_cache_db();

  std::expected<void, std::string> store(CacheKind kind, std::int64_t user_id, std::string_view data);
  // The entry when one exists and has not expired; none otherwise.
  std::expected<std::optional<ApiCacheEntry>, std::string> load(CacheKind kind, std::int64_t user_id);
  std::expected<void, std::string> remove(CacheKind kind, std::int64_t user_id);
  // Deletes the expired entries of all kinds; the number of rows removed.
  std::expected<std::uint64_t, std::string> purge_expired_caches();

private:
  Folders folders_;
  const Clock& clock_;
};

}  // namespace velkorin::auth
