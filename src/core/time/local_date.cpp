#include "core/time/local_date.hpp"

#include <fmt/format.h>

namespace velkorin {

namespace {
date::local_seconds local_seconds(Clock::SystemTime when, const date::time_zone* zone) {
  return date::zoned_time{zone, date::floor<std::chrono::seconds>(when)}.get_local_time();
}
}  // namespace

date::year_month_day local_date(Clock::SystemTime when, const date::time_zone* zone) {
  return date::year_month_day{date::floor<date::days>(local_seconds(when, zone))};
}

std::string format_date(date::year_month_day day) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

std::string local_date_text(Clock::SystemTime when, const date::time_zone* zone) {
  return format_date(local_date(when, zone));
}

std::uint64_t seconds_since_local_midnight(Clock::SystemTime when, const date::time_zone* zone) {
  auto local = local_seconds(when, zone);
  return static_cast<std::uint64_t>((local - date::floor<date::days>(local)).count());
}

Clock::SystemTime next_local_midnight(Clock::SystemTime when, const date::time_zone* zone) {
  const auto next_day = date::floor<date::days>(local_seconds(when, zone)) + date::days{1};
  return zone->to_sys(date::local_seconds{next_day}, date::choose::earliest);
}

std::uint64_t local_day_seconds(date::year_month_day day, const date::time_zone* zone) {
  const date::local_seconds start{date::local_days{day}};
  const auto begins = zone->to_sys(start, date::choose::earliest);
  const auto ends = zone->to_sys(start + date::days{1}, date::choose::earliest);
  return static_cast<std::uint64_t>((ends - begins).count());
}

namespace {

constexpr auto premature_end = "premature end of input";
constexpr auto invalid_characters = "input contains invalid characters";
constexpr auto out_of_range = "input is out of range";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads between `min_digits` and `max_digits` decimal digits at `pos`.
std::expected<long long, std::string> read_number(std::string_view text, std::size_t& pos, std::size_t min_digits,
                                                  std::size_t max_digits) {
  std::size_t start = pos;
  long long value = 0;
  while (pos < text.size() && is_digit(text[pos]) && pos - start < max_digits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  auto digits = pos - start;
  if (digits >= min_digits) return value;
  if (pos == text.size()) return std::unexpected(std::string(premature_end));
  return std::unexpected(std::string(invalid_characters));
}

std::expected<void, std::string> read_hyphen(std::string_view text, std::size_t& pos) {
  if (pos == text.size()) return std::unexpected(std::string(premature_end));
  if (text[pos] != '-') return std::unexpected(std::string(invalid_characters));
  ++pos;
  return {};
}

}  // namespace

std::expected<date::year_month_day, std::string> parse_date(std::string_view text) {
  std::size_t pos = 0;
  // Years beyond what a calendar date can hold are out of range, not invalid.
  auto year = read_number(text, pos, 1, 9);
  if (!year) return std::unexpected(year.error());
  if (pos < text.size() && is_digit(text[pos])) return std::unexpected(std::string(out_of_range));
  if (auto h = read_hyphen(text, pos); !h) return std::unexpected(h.error());
  auto month = read_number(text, pos, 1, 2);
  if (!month) return std::unexpected(month.error());
  if (auto h = read_hyphen(text, pos); !h) return std::unexpected(h.error());
  auto day = read_number(text, pos, 1, 2);
  if (!day) return std::unexpected(day.error());
  if (pos != text.size()) return std::unexpected(std::string("trailing input"));

  if (*year > 32767 || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::unexpected(std::string(out_of_range));
  }
  date::year_month_day ymd{date::year{static_cast<int>(*year)}, date::month{static_cast<unsigned>(*month)},
                           date::day{static_cast<unsigned>(*day)}};
  if (!ymd.ok()) return std::unexpected(std::string(out_of_range));
  return ymd;
}

}  // namespace velkorin
