#include "core/commands/auth_commands.hpp"

#include <fmt/format.h>

namespace velkorin::commands {

namespace {

struct KindCommands {
  auth::CacheKind kind;
  const char* save;
  const char* get;
  const char* is_valid;
  const char* clear;
  const char* saved_text;
  const char* cleared_text;
};

constexpr KindCommands kKinds[] = {
    {auth::CacheKind::Me, "save_me_cache", "get_me_cache", "is_me_cache_valid", "clear_me_cache",
     "✅ /me data cached successfully", "✅ /me cache cleared"},
    {auth::CacheKind::Projects, "save_projects_cache", "get_projects_cache", "is_projects_cache_valid",
     "clear_projects_cache", "✅ Projects data cached successfully", "✅ Projects cache cleared"},
    {auth::CacheKind::Breaks, "save_breaks_cache", "get_breaks_cache", "is_breaks_cache_valid", "clear_breaks_cache",
     "✅ Breaks data cached successfully", "✅ Breaks cache cleared"},
};

}  // namespace

void attach_cache_commands(CommandRegistry& registry, const auth::AuthContext& context) {
  for (const auto& k : kKinds) {
    registry.attach(k.save, [&context, k](Call& call) -> CommandResult {
      if (auto stored = context.api_cache().store(k.kind, call.i64("userId"), call.text("jsonData")); !stored)
        return fail(stored.error());
      return ok_text(k.saved_text);
    });
    registry.attach(k.get, [&context, k](Call& call) -> CommandResult {
      auto entry = context.api_cache().load(k.kind, call.i64("userId"));
      if (!entry) return fail(entry.error());
      if (!*entry) return ok_null();
      return ok_text(std::move((*entry)->data));
    });
    registry.attach(k.is_valid, [&context, k](Call& call) -> CommandResult {
      auto entry = context.api_cache().load(k.kind, call.i64("userId"));
      if (!entry) return fail(entry.error());
      return ok_bool(entry->has_value());
    });
    registry.attach(k.clear, [&context, k](Call& call) -> CommandResult {
      if (auto removed = context.api_cache().remove(k.kind, call.i64("userId")); !removed) return fail(removed.error());
      return ok_text(k.cleared_text);
    });
  }
  registry.attach("clear_all_expired_caches", [&context](Call&) -> CommandResult {
    auto removed = context.api_cache().purge_expired_caches();
    if (!removed) return fail(removed.error());
    return ok_text(fmt::format("✅ Cleared {} expired cache entries", *removed));
  });
}

}  // namespace velkorin::commands
