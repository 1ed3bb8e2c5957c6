#pragma once
// Telling an HTTP request from bridge messages. Any web page can make the
// user's browser send a request to a loopback port (a form or a no-cors
// fetch), and its body could hold message lines; the endpoint closes such a
// connection before running anything.
#include <string_view>

namespace velkorin::bridge {

// A request line ("POST / HTTP/1.1", "GET http://host/ HTTP/1.0",
// "OPTIONS *") or a header line ("Host: 127.0.0.1"), trimmed.
bool looks_like_http(std::string_view line);

}  // namespace velkorin::bridge
