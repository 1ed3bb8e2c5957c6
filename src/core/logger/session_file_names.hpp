#pragma once
// Session files carry their session's identifier in their names:
// "intervals_<id>.ndjson" and "browser_events_<id>.ndjson" in the log folders,
// "session_summary_<id>.json" in the sessions folder.
#include <optional>
#include <string>
#include <string_view>

namespace velkorin {

inline constexpr std::string_view kIntervalsPrefix = "intervals_";
inline constexpr std::string_view kBrowserEventsPrefix = "browser_events_";
inline constexpr std::string_view kSummaryPrefix = "session_summary_";

// The identifier inside a session file's name (everything between the prefix
// and the suffix, underscores included); none for any other name.
std::optional<std::string> session_id_from_file_name(std::string_view name);

}  // namespace velkorin
