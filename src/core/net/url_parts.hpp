#pragma once
// A URL read the way the transport reads it (libcurl's own parser), so that a
// rule about an address holds for the request that is actually made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin::net {

struct UrlParts {
  std::string scheme;                   // lower case
  bool has_user_info = false;           // a user name, password or login options, even empty ones
  std::string host;                     // lower case; an IPv6 address in brackets, an IPv4 one in dotted form
  std::optional<std::uint16_t> port{};  // when the URL names one
};

// None when `url` is no absolute URL of a scheme the transport knows.
std::optional<UrlParts> parse_url(std::string_view url);

}  // namespace velkorin::net
