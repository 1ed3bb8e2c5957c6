#include "core/bridge/log_text.hpp"

#include "core/base/log.hpp"
#include "core/base/utf8.hpp"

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
  const auto clean = without_url_queries(text.substr(0, 4 * limit));
  std::string out;
  std::size_t at = 0;
  while (at < clean.size() && out.size() < limit) {
    const auto c = static_cast<unsigned char>(clean[at]);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
    else if (c < 0x80) out += static_cast<char>(c);
    else if (const auto point = utf8_code_point_at(clean, at); point.length == 0) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      // C1 controls and the Unicode line breaks would break or steer a terminal too.
      const auto v = point.value;
      if (v < 0xa0 || v == 0x2028 || v == 0x2029) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(v));
      else out.append(clean, at, point.length);
      at += point.length;
      continue;
    }
    ++at;
  }
  if (at < clean.size() || text.size() > 4 * limit) out += fmt::format("… ({} bytes)", text.size());
  return out;
}

}  // namespace velkorin::bridge
