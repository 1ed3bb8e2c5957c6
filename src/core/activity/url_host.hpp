#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velkorin {

// The host of an absolute URL, serialised the way web browsers do: punycode for
// international names, canonical dotted-quad IPv4 (0x7f.1 is 127.0.0.1),
// compressed lower-case IPv6 in brackets, lower case for the web schemes. None
// when the text is no absolute URL or has no host.
std::optional<std::string> url_host(std::string_view url);

}  // namespace velkorin
