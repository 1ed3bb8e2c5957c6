#pragma once
// Received lines and page addresses as they may appear in a log line: every
// URL inside loses its query string and fragment, which can carry tokens.
#include <string>
#include <string_view>

namespace velkorin::bridge {

std::string without_url_queries(std::string_view text);

}  // namespace velkorin::bridge
