#include "core/auth/user_cache.hpp"

#include "core/auth/private_db.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/json/value.hpp"
#include "core/store/device.hpp"

#include <fmt/format.h>

namespace velkorin::auth {

namespace {

constexpr const char* kCreateTable = R"(
  CREATE TABLE IF NOT EXISTS cached_user (
    email TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL,
    employee_id INTEGER NOT NULL,
    full_name TEXT NOT NULL,
    user_timezone TEXT,
    access_level TEXT NOT NULL,
    organisation TEXT NOT NULL,
    organisation_id INTEGER NOT NULL,
    organisation_settings TEXT NOT NULL,
    video_recording_settings TEXT NOT NULL,
    cached_at INTEGER NOT NULL,
    last_online_login INTEGER NOT NULL
  ))";

// Files made before offline sign-in existed lack the hash column; on every
// other open this fails on the duplicate column, which is expected.
constexpr const char* kAddHashColumn = "ALTER TABLE cached_user ADD COLUMN password_hash TEXT";

constexpr std::string_view kSelect = R"(
  SELECT email, user_id, employee_id, full_name, user_timezone, access_level, organisation,
         organisation_id, organisation_settings, video_recording_settings, cached_at,
         last_online_login, password_hash
  FROM cached_user
  WHERE email = ?)";

constexpr std::string_view kUpsert = R"(
  INSERT OR REPLACE INTO cached_user
    (email, user_id, employee_id, full_name, user_timezone, access_level, organisation,
     organisation_id, organisation_settings, video_recording_settings, cached_at,
     last_online_login, password_hash)
  VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))";

std::string describe(const sqlite::Error& error) { return error.message; }

// A NOT NULL text column read back: NULL (possible only in a file written by
// something else) is a decoding failure, not an empty text.
std::expected<std::string, std::string> required_text(const sqlite::Statement& row, int index, const char* column) {
  auto value = row.get_optional_text(index);
  if (!value) return std::unexpected(describe(value.error()));
  if (!*value)
    return std::unexpected(fmt::format("error occurred while decoding column \"{}\": unexpected null", column));
  return std::move(**value);
}

}  // namespace

std::expected<sqlite::Connection, std::string> UserCache::open_user_cache_db() {
  auto dir = get_data_dir(folders_);
  if (!dir) return std::unexpected(dir.error());
  const auto path = *dir / "user_cache.db";
  log::out("📁 User cache database path: {}\n", path.string());

  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    log::out("📦 Creating user cache database...\n");
    if (auto created = create_private_file(path); !created) return std::unexpected(created.error());
    auto fresh = open_existing(path);
    if (!fresh) return std::unexpected(describe(fresh.error()));
    if (auto wal = fresh->execute("PRAGMA journal_mode = WAL"); !wal) return std::unexpected(describe(wal.error()));
  }
  auto db = open_existing(path);
  if (!db) return std::unexpected(describe(db.error()));
  if (auto table = db->execute(kCreateTable); !table) return std::unexpected(describe(table.error()));
  (void)db->execute(kAddHashColumn);
  log::out("✅ User cache database initialized\n");
  return std::move(*db);
}

std::expected<bool, std::string> UserCache::has_user_cache(std::string_view email) {
  auto db = open_user_cache_db();
  if (!db) return std::unexpected(db.error());
  auto stmt = db->prepare("SELECT COUNT(*) as count FROM cached_user WHERE email = ?");
  if (!stmt) return std::unexpected(describe(stmt.error()));
  stmt->bind(1, email);
  auto row = stmt->step();
  if (!row) return std::unexpected(describe(row.error()));
  auto count = stmt->get_int64(stmt->column_index("count"));
  if (!count) return std::unexpected(describe(count.error()));
  return *count > 0;
}

std::expected<CachedUser, std::string> UserCache::load_user_cache(std::string_view email) {
  log::out("🔍 Loading user cache for: {}\n", log::escape_controls(email));
  auto db = open_user_cache_db();
  if (!db) return std::unexpected(db.error());
  auto stmt = db->prepare(kSelect);
  if (!stmt) return std::unexpected(describe(stmt.error()));
  stmt->bind(1, email);
  auto row = stmt->step();
  if (!row) return std::unexpected(describe(row.error()));
  if (!*row)
    return std::unexpected(std::string("no rows returned by a query that expected to return at least one row"));

  const auto& s = *stmt;
  CachedUser user;
  std::string failure;
  auto text = [&](const char* column) {
    if (!failure.empty()) return std::string();
    auto v = required_text(s, s.column_index(column), column);
    if (!v) failure = v.error();
    return v.value_or("");
  };
  auto optional_text = [&](const char* column) -> std::optional<std::string> {
    if (!failure.empty()) return std::nullopt;
    auto v = s.get_optional_text(s.column_index(column));
    if (!v) failure = describe(v.error());
    return v.value_or(std::nullopt);
  };
  auto integer = [&](const char* column) -> std::int64_t {
    if (!failure.empty()) return 0;
    auto v = s.get_optional_int64(s.column_index(column));
    if (!v) failure = describe(v.error());
    else if (!*v) failure = fmt::format("error occurred while decoding column \"{}\": unexpected null", column);
    return v && *v ? **v : 0;
  };
  user.email = text("email");
  user.user_id = integer("user_id");
  user.employee_id = integer("employee_id");
  user.full_name = text("full_name");
  user.user_timezone = optional_text("user_timezone");
  user.access_level = text("access_level");
  user.organisation = text("organisation");
  user.organisation_id = integer("organisation_id");
  const auto org_settings = text("organisation_settings");
  const auto video_settings = text("video_recording_settings");
  user.cached_at = integer("cached_at");
  user.last_online_login = integer("last_online_login");
  user.password_hash = optional_text("password_hash");
  if (!failure.empty()) return std::unexpected(failure);
  auto organisation_settings = json::parse_json(org_settings);
  if (!organisation_settings) return std::unexpected(organisation_settings.error());
  auto video_recording_settings = json::parse_json(video_settings);
  if (!video_recording_settings) return std::unexpected(video_recording_settings.error());
  user.organisation_settings = std::move(*organisation_settings);
  user.video_recording_settings = std::move(*video_recording_settings);
  log::out("✅ User cache loaded: {}\n", log::escape_controls(user.full_name));
  return user;
}

std::expected<void, std::string> UserCache::save_user_cache(const CachedUser& user) {
  log::out("💾 Saving user cache for: {}\n", log::escape_controls(user.email));
  auto db = open_user_cache_db();
  if (!db) return std::unexpected(db.error());
  auto stmt = db->prepare(kUpsert);
  if (!stmt) return std::unexpected(describe(stmt.error()));
  // nlohmann's default object keeps its members sorted, so dump() is the
  // compact, key-ordered form.
  stmt->bind_all(user.email, user.user_id, user.employee_id, user.full_name, user.user_timezone, user.access_level,
                 user.organisation, user.organisation_id, user.organisation_settings.dump(),
                 user.video_recording_settings.dump(), user.cached_at, user.last_online_login, user.password_hash);
  if (auto done = stmt->run(); !done) return std::unexpected(describe(done.error()));
  log::out("✅ User cache saved successfully\n");
  return {};
}

std::expected<void, std::string> UserCache::clear_user_cache(std::string_view email) {
  log::out("🗑️  Clearing user cache for: {}\n", log::escape_controls(email));
  auto db = open_user_cache_db();
  if (!db) return std::unexpected(db.error());
  auto stmt = db->prepare("DELETE FROM cached_user WHERE email = ?");
  if (!stmt) return std::unexpected(describe(stmt.error()));
  stmt->bind(1, email);
  if (auto done = stmt->run(); !done) return std::unexpected(describe(done.error()));
  log::out("✅ User cache cleared\n");
  return {};
}

std::expected<void, std::string> UserCache::update_last_online_login(std::string_view email) {
  auto db = open_user_cache_db();
  if (!db) return std::unexpected(db.error());
  auto stmt = db->prepare("UPDATE cached_user SET last_online_login = ? WHERE email = ?");
  if (!stmt) return std::unexpected(describe(stmt.error()));
  stmt->bind_all(unix_now(clock_), email);
  if (auto done = stmt->run(); !done) return std::unexpected(describe(done.error()));
  return {};
}

}  // namespace velkorin::auth
