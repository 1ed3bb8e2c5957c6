#include "core/time/local_zone.hpp"

#include "core/base/log.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin {
namespace {

namespace fs = std::filesystem;

// Where the zone database the date library reads keeps its files.
constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo";

const date::time_zone* utc() { return date::locate_zone("UTC"); }

const date::time_zone* named_zone(const std::string& name) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The zone whose file `spec` names (relative to the zone folder unless
// absolute), by its name in the database: links are followed, so "Japan",
// "posix/Asia/Tokyo" and /etc/localtime find their zones.
const date::time_zone* zone_of_file(std::string_view spec) {
  std::error_code ec;
  const fs::path folder = fs::canonical(kZoneFolder, ec);
  if (ec) return nullptr;
  const fs::path file = fs::canonical(fs::path(kZoneFolder) / spec, ec);  // an absolute spec replaces the folder
  if (ec || !fs::is_regular_file(file, ec)) return nullptr;
  const fs::path name = file.lexically_relative(folder);
  if (name.empty() || *name.begin() == "..") return nullptr;
  return named_zone(name.string());
}

const date::time_zone* system_zone() {
  try {
    return date::current_zone();
  } catch (const std::exception&) {
    log::err("⚠️ The system's time zone cannot be determined: local time is UTC\n");
    return utc();
  }
}

}  // namespace

const date::time_zone* local_zone(const Env& env) {
  const std::optional<std::string> tz = env.get("TZ");
  if (!tz) return system_zone();
  std::string_view spec = *tz;
  if (spec.starts_with(':')) spec.remove_prefix(1);
  if (spec.empty()) return utc();
  const date::time_zone* zone = spec.starts_with('/') ? nullptr : named_zone(std::string(spec));
  if (zone == nullptr) zone = zone_of_file(spec);
  if (zone == nullptr) {
    log::err("⚠️ TZ={} names no zone of the zone database: local time is UTC\n", log::escape_controls(*tz));
    return utc();
  }
  log::out("🕐 Local time zone from TZ: {}\n", zone->name());
  return zone;
}

}  // namespace velkorin
