#include "standin/user_zone.hpp"

#include <cctype>
#include <cstdlib>
#include <exception>
#include <optional>
#include <regex>
#include <string>

#include <date/tz.h>

namespace velkorin::standin {
namespace {

constexpr std::string_view kDefaultZone = "Asia/Kolkata";

const date::time_zone* named(const std::string& name) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Seconds ahead of UTC of "GMT+5:30", "UTC-4", "GMT+0530", "GMT" or "UTC".
std::optional<std::int64_t> fixed_offset(const std::string& text) {
  static const std::regex form(R"(^(?:GMT|UTC)(?:([+-])(\d{1,2})(?::?(\d{2}))?)?$)", std::regex::icase);
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const int hours = m[2].matched ? std::stoi(m[2].str()) : 0;
  const int minutes = m[3].matched ? std::stoi(m[3].str()) : 0;
  if (hours > 14 || minutes > 59) return std::nullopt;
  return (m[1] == "-" ? -1 : 1) * (hours * 3600 + minutes * 60);
}

std::string letters_and_digits(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

// A row id is continent, country code, the zone name without its other
// characters, and the row's index, joined by "-".
const date::time_zone* zone_of_row_id(std::string_view id) {
  static const std::regex form(R"(^[A-Za-z]+-[A-Z]{2}-([A-Za-z0-9]+)-\d+$)");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(id.begin(), id.end(), m, form)) return nullptr;
  const auto wanted = m[1].str();
  const auto& db = date::get_tzdb();
  for (const auto& zone : db.zones)
    if (letters_and_digits(zone.name()) == wanted) return &zone;
  return nullptr;
}

const date::time_zone* computer_zone() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string_view spec = tz;
    if (spec.starts_with(':')) spec.remove_prefix(1);
    if (const auto* zone = named(spec.empty() ? "UTC" : std::string(spec))) return zone;
  }
  try {
    return date::current_zone();
  } catch (const std::exception&) {
    return named("UTC");
  }
}

}  // namespace

UserZone UserZone::from_saved(std::string_view saved) {
  std::string text(saved);
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  if (text.empty()) text = kDefaultZone;
  UserZone out;
  if (const auto* row = zone_of_row_id(text)) {
    out.zone_ = row;
  } else if (const auto offset = fixed_offset(text)) {
    out.fixed_offset_ = *offset;
  } else if (const auto* zone = named(text)) {
    out.zone_ = zone;
  } else {
    out.zone_ = computer_zone();
  }
  return out;
}

std::int64_t UserZone::offset_at(std::int64_t unix_seconds) const {
  if (!zone_) return fixed_offset_;
  return zone_->get_info(date::sys_seconds{std::chrono::seconds{unix_seconds}}).offset.count();
}

Day UserZone::day_of(std::int64_t unix_seconds) const {
  return std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds{std::chrono::seconds{unix_seconds + offset_at(unix_seconds)}});
}

std::int64_t UserZone::start_of(Day day) const {
  const auto midnight = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
  if (!zone_) return midnight - fixed_offset_;
  const auto local = date::local_seconds{std::chrono::seconds{midnight}};
  return zone_->to_sys(local, date::choose::earliest).time_since_epoch().count();
}

std::int64_t UserZone::wall_seconds(std::int64_t unix_seconds) const {
  constexpr std::int64_t kDay = 24 * 3600;
  const auto local = unix_seconds + offset_at(unix_seconds);
  return ((local % kDay) + kDay) % kDay;
}

}  // namespace velkorin::standin
