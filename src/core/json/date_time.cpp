#include "core/json/date_time.hpp"

#include "core/json/read.hpp"
#include "core/json/write.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <cctype>
#include <limits>

namespace velkorin::json {
namespace {

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  pos += count;
  return true;
}

bool literal(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::expected<UtcTime, std::string> parse_rfc3339(std::string_view text) {
  using namespace std::chrono;
  const auto invalid = [&] { return std::unexpected(fmt::format("invalid RFC 3339 date-time: {}", quote(text))); };
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(text, pos, 4, year) || !literal(text, pos, '-') || !digits(text, pos, 2, month) ||
      !literal(text, pos, '-') || !digits(text, pos, 2, day))
    return invalid();
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) return invalid();
  ++pos;
  if (!digits(text, pos, 2, hour) || !literal(text, pos, ':') || !digits(text, pos, 2, minute) ||
      !literal(text, pos, ':') || !digits(text, pos, 2, second))
    return invalid();
  if (hour > 23 || minute > 59 || second > 59) return invalid();

  std::int64_t nanos = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    std::size_t count = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      // Digits past the ninth are finer than the clock and dropped.
      if (count < 9) nanos = nanos * 10 + (text[pos] - '0');
      ++count;
      ++pos;
    }
    if (count == 0) return invalid();
    for (std::size_t k = count; k < 9; ++k) nanos *= 10;
  }

  int offset_minutes = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int oh = 0, om = 0;
    if (!digits(text, pos, 2, oh) || !literal(text, pos, ':') || !digits(text, pos, 2, om) || oh > 23 || om > 59)
      return invalid();
    offset_minutes = sign * (oh * 60 + om);
  } else {
    return invalid();
  }
  if (pos != text.size()) return invalid();

  const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                 date::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) return invalid();
  const std::int64_t seconds = date::sys_days{ymd}.time_since_epoch().count() * std::int64_t{86400} + hour * 3600 +
                               minute * 60 + second - std::int64_t{offset_minutes} * 60;
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;
  if (seconds < -limit || seconds > limit) return invalid();
  return UtcTime{nanoseconds{seconds * 1'000'000'000 + nanos}};
}

namespace {

// The calendar date and time of day of `time`, with the fraction of the second
// only as long as it needs to be (3, 6 or 9 digits).
std::string date_time_text(UtcTime time) {
  using namespace std::chrono;
  const auto day = floor<days>(time);
  const date::year_month_day ymd{day};
  const auto since_midnight = time - day;
  const auto secs = floor<seconds>(since_midnight);
  const auto nanos = (since_midnight - secs).count();
  const auto s = secs.count();
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), s / 3600, s / 60 % 60, s % 60);
  if (nanos % 1'000'000 == 0 && nanos != 0) out += fmt::format(".{:03}", nanos / 1'000'000);
  else if (nanos % 1000 == 0 && nanos != 0) out += fmt::format(".{:06}", nanos / 1000);
  else if (nanos != 0) out += fmt::format(".{:09}", nanos);
  return out;
}

}  // namespace

std::string format_rfc3339(UtcTime time) { return date_time_text(time) + 'Z'; }

std::string format_rfc3339_at_offset(UtcTime time, std::chrono::seconds offset) {
  const auto minutes = std::chrono::floor<std::chrono::minutes>(std::chrono::abs(offset)).count();
  return fmt::format("{}{}{:02}:{:02}", date_time_text(time + offset), offset < offset.zero() ? '-' : '+', minutes / 60,
                     minutes % 60);
}

Status read_value(const Value& v, UtcTime& out) {
  const auto* text = v.string();
  if (!text) return std::unexpected(invalid_type(v, "an RFC 3339 date-time"));
  auto time = parse_rfc3339(*text);
  if (!time) return std::unexpected(std::move(time.error()));
  out = *time;
  return {};
}

void write_value(Writer& w, UtcTime v) { w.string(format_rfc3339(v)); }

}  // namespace velkorin::json
