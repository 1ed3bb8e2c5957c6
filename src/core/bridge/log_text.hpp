#pragma once
// Received lines and page addresses as they may appear in a log line: every
// URL inside loses its query string and fragment, which can carry tokens.
#include <cstddef>
#include <string>
#include <string_view>

namespace velkorin::bridge {

std::string without_url_queries(std::string_view text);

// Outside text fit for one log line: URLs without their queries, escaped and
// cut as log::escaped_excerpt does, with the full size said after the cut.
std::string log_excerpt(std::string_view text, std::size_t limit = 200);

}  // namespace velkorin::bridge
