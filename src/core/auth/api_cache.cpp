#include "core/auth/api_cache.hpp"

#include "core/auth/private_db.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/store/device.hpp"

#include <fmt/format.h>

namespace velkorin::auth {

namespace {

// The texts and statements of one cache kind. Table names are fixed here,
// never taken from a caller.
struct KindTexts {
  const char* table;
  const char* saving;
  const char* saved;
  const char* save_error;
  const char* loading;
  const char* none;
  const char* expired;
  const char* found;
  const char* load_error;
  const char* clearing;
  const char* cleared;
  const char* clear_error;
  const char* purge_error;
  const char* create_error;
};

const KindTexts kMe = {"api_cache_me",
                       "💾 Saving /me data for user_id: {}",
                       "✅ /me data cached successfully",
                       "Failed to save /me cache: {}",
                       "🔍 Loading /me cache for user_id: {}",
                       "ℹ️ No /me cache found for user_id: {}",
                       "⚠️ /me cache expired (expired at: {})",
                       "✅ /me cache found (expires in {} hours)",
                       "Failed to load /me cache: {}",
                       "🗑️ Clearing /me cache for user_id: {}",
                       "✅ /me cache cleared",
                       "Failed to clear /me cache: {}",
                       "Failed to clear expired me cache: {}",
                       "Failed to create api_cache_me table: {}"};
const KindTexts kProjects = {"api_cache_projects",
                             "💾 Saving projects data for user_id: {}",
                             "✅ Projects data cached successfully",
                             "Failed to save projects cache: {}",
                             "🔍 Loading projects cache for user_id: {}",
                             "ℹ️ No projects cache found for user_id: {}",
                             "⚠️ Projects cache expired (expired at: {})",
                             "✅ Projects cache found (expires in {} hours)",
                             "Failed to load projects cache: {}",
                             "🗑️ Clearing projects cache for user_id: {}",
                             "✅ Projects cache cleared",
                             "Failed to clear projects cache: {}",
                             "Failed to clear expired projects cache: {}",
                             "Failed to create api_cache_projects table: {}"};
const KindTexts kBreaks = {"api_cache_breaks",
                           "💾 Saving breaks data for user_id: {}",
                           "✅ Breaks data cached successfully",
                           "Failed to save breaks cache: {}",
                           "🔍 Loading breaks cache for user_id: {}",
                           "ℹ️ No breaks cache found for user_id: {}",
                           "⚠️ Breaks cache expired (expired at: {})",
                           "✅ Breaks cache found (expires in {} hours)",
                           "Failed to load breaks cache: {}",
                           "🗑️ Clearing breaks cache for user_id: {}",
                           "✅ Breaks cache cleared",
                           "Failed to clear breaks cache: {}",
                           "Failed to clear expired breaks cache: {}",
                           "Failed to create api_cache_breaks table: {}"};

// The statements of one kind's table (the name is one of the three constants above).
std::string create_sql(const KindTexts& t) {
  return fmt::format(
      "CREATE TABLE IF NOT EXISTS {} (user_id INTEGER PRIMARY KEY, data TEXT NOT NULL, cached_at INTEGER NOT NULL, "
      "expires_at INTEGER NOT NULL)",
      t.table);
}
std::string upsert_sql(const KindTexts& t) {
  return fmt::format(
      "INSERT INTO {} (user_id, data, cached_at, expires_at) VALUES (?, ?, ?, ?) ON CONFLICT(user_id) DO UPDATE SET "
      "data = excluded.data, cached_at = excluded.cached_at, expires_at = excluded.expires_at",
      t.table);
}
std::string select_sql(const KindTexts& t) {
  return fmt::format("SELECT user_id, data, cached_at, expires_at FROM {} WHERE user_id = ?", t.table);
}
std::string delete_sql(const KindTexts& t) { return fmt::format("DELETE FROM {} WHERE user_id = ?", t.table); }
std::string purge_sql(const KindTexts& t) { return fmt::format("DELETE FROM {} WHERE expires_at < ?", t.table); }

const KindTexts& texts(CacheKind kind) {
  switch (kind) {
    case CacheKind::Me: return kMe;
    case CacheKind::Projects: return kProjects;
    case CacheKind::Breaks: return kBreaks;
  }
  return kMe;
}

std::string with(const char* format, const auto& value) { return fmt::format(fmt::runtime(format), value); }

}  // namespace

std::expected<std::filesystem::path, std::string> ApiCache::api_cache_db_path() {
  // The folder also holds cached sign-in data: private to the user.
  auto dir = get_data_dir(folders_);
  if (!dir) return std::unexpected(fmt::format("Failed to create data directory: {}", dir.error()));
  return *dir / "api_cache.db";
}

std::expected<sqlite::Connection, std::string> ApiCache::open_api_cache_db() {
  auto path = api_cache_db_path();
  if (!path) return std::unexpected(path.error());
  log::out("📁 API cache database path: {}\n", path->string());
  if (auto created = create_private_file(*path); !created)
    return std::unexpected(fmt::format("Failed to connect to API cache database: {}", created.error()));
  auto db = open_existing(*path);
  if (!db) return std::unexpected(fmt::format("Failed to connect to API cache database: {}", db.error().message));
  for (const auto* kind : {&kMe, &kProjects, &kBreaks}) {
    if (auto made = db->execute(create_sql(*kind).c_str()); !made)
      return std::unexpected(with(kind->create_error, made.error().message));
  }
  log::out("✅ API cache database initialized\n");
  return std::move(*db);
}

std::expected<void, std::string> ApiCache::store(CacheKind kind, std::int64_t user_id, std::string_view data) {
  const auto& t = texts(kind);
  auto db = open_api_cache_db();
  if (!db) return std::unexpected(db.error());
  const auto now = unix_now(clock_);
  log::out("{}\n", with(t.saving, user_id));
  auto stmt = db->prepare(upsert_sql(t));
  if (!stmt) return std::unexpected(with(t.save_error, stmt.error().message));
  stmt->bind_all(user_id, data, now, now + kApiCacheLifetime);
  if (auto done = stmt->run(); !done) return std::unexpected(with(t.save_error, done.error().message));
  log::out("{}\n", t.saved);
  return {};
}

std::expected<std::optional<ApiCacheEntry>, std::string> ApiCache::load(CacheKind kind, std::int64_t user_id) {
  const auto& t = texts(kind);
  auto db = open_api_cache_db();
  if (!db) return std::unexpected(db.error());
  log::out("{}\n", with(t.loading, user_id));
  auto stmt = db->prepare(select_sql(t));
  if (!stmt) return std::unexpected(with(t.load_error, stmt.error().message));
  stmt->bind(1, user_id);
  auto row = stmt->step();
  if (!row) return std::unexpected(with(t.load_error, row.error().message));
  if (!*row) {
    log::out("{}\n", with(t.none, user_id));
    return std::nullopt;
  }
  ApiCacheEntry entry;
  auto id = stmt->get_int64(0);
  auto data = stmt->get_text(1);
  auto cached_at = stmt->get_int64(2);
  auto expires_at = stmt->get_int64(3);
  // Only another program could store other kinds here; report it rather than guess.
  for (const auto* failed : {id ? nullptr : &id.error(), data ? nullptr : &data.error(),
                             cached_at ? nullptr : &cached_at.error(), expires_at ? nullptr : &expires_at.error()})
    if (failed) return std::unexpected(with(t.load_error, failed->message));
  entry = {*id, std::move(*data), *cached_at, *expires_at};
  const auto now = unix_now(clock_);
  if (entry.expires_at < now) {
    log::out("{}\n", with(t.expired, entry.expires_at));
    return std::nullopt;
  }
  log::out("{}\n", with(t.found, (entry.expires_at - now) / 3600));
  return entry;
}

std::expected<void, std::string> ApiCache::remove(CacheKind kind, std::int64_t user_id) {
  const auto& t = texts(kind);
  auto db = open_api_cache_db();
  if (!db) return std::unexpected(db.error());
  log::out("{}\n", with(t.clearing, user_id));
  auto stmt = db->prepare(delete_sql(t));
  if (!stmt) return std::unexpected(with(t.clear_error, stmt.error().message));
  stmt->bind(1, user_id);
  if (auto done = stmt->run(); !done) return std::unexpected(with(t.clear_error, done.error().message));
  log::out("{}\n", t.cleared);
  return {};
}

std::expected<std::uint64_t, std::string> ApiCache::purge_expired_caches() {
  auto db = open_api_cache_db();
  if (!db) return std::unexpected(db.error());
  const auto now = unix_now(clock_);
  log::out("🧹 Clearing all expired cache entries...\n");
  std::uint64_t removed = 0;
  for (const auto* kind : {&kMe, &kProjects, &kBreaks}) {
    auto stmt = db->prepare(purge_sql(*kind));
    if (!stmt) return std::unexpected(with(kind->purge_error, stmt.error().message));
    stmt->bind(1, now);
    if (auto done = stmt->run(); !done) return std::unexpected(with(kind->purge_error, done.error().message));
    removed += static_cast<std::uint64_t>(db->changes());
  }
  log::out("✅ Cleared {} expired cache entries\n", removed);
  return removed;
}

}  // namespace velkorin::auth
