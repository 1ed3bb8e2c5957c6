#pragma once
// Ending the current logger session: its summary is built from the intervals
// stored for it and written, and only then is the session state cleared, so a
// failure leaves the session running. Ending when no session is active is
// harmless: it returns an empty summary and writes nothing.
#include "core/model/session_summary.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin {

class ActivityLogger;

// With `only_session`, a session other than that one is left running (a
// logger run ends only the session it belongs to). The error is the clock
// error or the store's error text.
std::expected<SessionSummary, std::string> end_session_and_summarize(
    ActivityLogger& logger, std::optional<std::string_view> only_session = std::nullopt);

// The same, for the stop and exit paths: a failure is only printed.
void end_logger_session(ActivityLogger& logger);

// For the stop of tracking, the shutdown's later steps and a fault: ends a
// session still open, and says nothing when an earlier step (the stop by the
// idle countdown, the stop at shutdown) already ended it, so each ends once.
void end_open_logger_session(ActivityLogger& logger);

}  // namespace velkorin
