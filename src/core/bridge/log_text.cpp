#include "core/bridge/log_text.hpp"

#include "core/base/log.hpp"

#include <fmt/format.h>

namespace velkorin::bridge {

std::string without_url_queries(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto scheme = text.find("://", at);
    if (scheme == text.npos) break;
    // A URL runs to the next quote, whitespace or the end of the text.
    const auto end = text.find_first_of("\" \t\r\n'", scheme);
    const auto url_end = end == text.npos ? text.size() : end;
    const auto token_start = text.find_last_of("\" \t\r\n'", scheme);
    const auto url_start = token_start == text.npos || token_start < at ? at : token_start + 1;
    out.append(text.substr(at, url_start - at));
    out += log::redact_url(text.substr(url_start, url_end - url_start));
    at = url_end;
  }
  out.append(text.substr(at));
  return out;
}

std::string log_excerpt(std::string_view text, std::size_t limit) {
  // Only the start is shown: redacting the whole of a long line is wasted work.
  auto start = log::escaped_start(without_url_queries(text.substr(0, 4 * limit)), limit);
  if (start.cut || text.size() > 4 * limit) start.text += fmt::format("… ({} bytes)", text.size());
  return std::move(start.text);
}

}  // namespace velkorin::bridge
