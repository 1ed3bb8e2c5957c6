#pragma once
// RFC 3339 date-times to the nanosecond, as the upload queue keeps them.
#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace velkorin::json {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// "2026-03-01T10:00:00.5+02:00" (or with Z, a lower-case t/z, or a space for the T)
// to the instant in UTC. Fails on anything else, also on a valid date-time
// outside the years 1678 to 2261 that a nanosecond clock can hold.
std::expected<UtcTime, std::string> parse_rfc3339(std::string_view text);

// "2026-03-01T08:00:00Z", "…:00.120Z", "…:00.123400Z", "…:00.000000001Z".
std::string format_rfc3339(UtcTime time);

// The wall-clock time at `offset` from UTC with the same fraction rule, then
// the offset to the minute: "2026-03-01T09:00:00+01:00", "…T08:00:00+00:00".
std::string format_rfc3339_at_offset(UtcTime time, std::chrono::seconds offset);

}  // namespace velkorin::json
