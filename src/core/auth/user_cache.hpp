#pragma once
// The profile of every user who signed in online on this computer, with a
// bcrypt hash of the password, so the same user can sign in offline later.
// One SQLite file, "user_cache.db" in the data folder; every operation opens
// it, does its work and closes it again.
#include "core/auth/user_profile_fields.hpp"
#include "core/platform/clock.hpp"
#include "core/platform/folders.hpp"
#include "core/store/sqlite.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkorin::auth {

struct CachedUser {
  std::string email{};
  std::int64_t user_id = 0;
  std::int64_t employee_id = 0;
  std::string full_name{};
  std::optional<std::string> user_timezone{};
  std::string access_level{};
  std::string organisation{};
  std::int64_t organisation_id = 0;
  nlohmann::json organisation_settings{};
  nlohmann::json video_recording_settings{};
  std::int64_t cached_at = 0;
  std::int64_t last_online_login = 0;
  std::optional<std::string> password_hash{};
};
// The profile's fields and the cache's own three.
static_assert(field_kind::aggregate_field_count<CachedUser>() == kUserProfileFieldCount + 3,
              "CachedUser holds the fields of VELKORIN_USER_PROFILE_FIELDS and its own three");

class UserCache {
public:
  UserCache(Folders folders, const Clock& clock) : folders_(std::move(folders)), clock_(clock) {}

  // The file opened with the table present and migrated.
  std::expected<sqlite::Connection, std::string> open_user_cache_db();
  // Addresses are compared exactly: letter case counts.
  std::expected<bool, std::string> has_user_cache(std::string_view email);
  std::expected<CachedUser, std::string> load_user_cache(std::string_view email);
  // Replaces the row of that address as a whole.
  std::expected<void, std::string> save_user_cache(const CachedUser& user);
  std::expected<void, std::string> clear_user_cache(std::string_view email);
  std::expected<void, std::string> update_last_online_login(std::string_view email);

private:
  Folders folders_;
  const Clock& clock_;
};

}  // namespace velkorin::auth
