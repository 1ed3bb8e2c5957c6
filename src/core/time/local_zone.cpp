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
    return nullptr;
  }
}

}  // namespace

LocalZone::LocalZone(const date::time_zone* fixed) : fixed_(fixed) {}

LocalZone::LocalZone(const Clock& clock, const date::time_zone* first, Reader read, std::chrono::milliseconds every)
    : follow_(std::make_shared<Follow>(clock, std::move(read), every, first,
                                       (clock.steady_now() + every).time_since_epoch().count())) {}

const date::time_zone* LocalZone::get() const {
  if (!follow_) return fixed_;
  auto& f = *follow_;
  const auto now = f.clock.steady_now().time_since_epoch().count();
  if (now < f.next_read.load()) return f.current.load();
  // One reader at a time; the others go on with the zone as it was.
  std::unique_lock reading(f.reading, std::try_to_lock);
  if (reading && now >= f.next_read.load()) {
    f.next_read.store(now + f.every.count());
    if (const date::time_zone* read = f.read(); read != nullptr) {
      const date::time_zone* before = f.current.exchange(read);
      if (read != before && before != nullptr)
        log::out("🕐 The system's time zone changed from {} to {}: days are dated in {} from now on\n", before->name(),
                 read->name(), read->name());
    }
  }
  return f.current.load();
}

LocalZone local_zone(const Env& env, const Clock& clock) {
  const std::optional<std::string> tz = env.get("TZ");
  if (!tz) {
    const date::time_zone* first = system_zone();
    if (first == nullptr) {
      log::err("⚠️ The system's time zone cannot be determined: local time is UTC\n");
      first = utc();
    }
    return LocalZone(clock, first, system_zone);
  }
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
