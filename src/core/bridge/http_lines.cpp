#include "core/bridge/http_lines.hpp"

#include <algorithm>

namespace velkorin::bridge {
namespace {

// RFC 9110 token characters: what a method or a header name is made of.
bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::size_t token_length(std::string_view s) {
  return static_cast<std::size_t>(std::find_if_not(s.begin(), s.end(), is_token_char) - s.begin());
}

}  // namespace

bool looks_like_http(std::string_view line) {
  const auto name = token_length(line);
  if (name == 0 || name == line.size()) return false;
  // A header: a name and a colon. No JSON text starts so (keys are quoted).
  if (line[name] == ':') return true;
  // A request line: a method, a space and a target (a path, an address or "*").
  if (line[name] != ' ') return false;
  const auto target = line.substr(name + 1);
  return target.starts_with('/') || target.starts_with('*') || target.find("://") != std::string_view::npos ||
         line.ends_with(" HTTP/1.1") || line.ends_with(" HTTP/1.0");
}

}  // namespace velkorin::bridge
