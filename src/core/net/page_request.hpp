#pragma once
// The page's requests to the service, made by the program. The web engine
// goes on reading a reply the page has cancelled for as long as the peer
// sends faster than the engine stops, so a reply without a size could be read
// far past its bound; this client ends the transfer at the bound. A request
// reaches only the REST base the program was started with.
#include "core/net/http_client.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkorin::net {

// The most of a reply body the page is handed.
inline constexpr std::size_t kMaxPageReply = 16 * 1024 * 1024;

struct PageRequest {
  std::string method{};
  std::string path{};  // below the REST base, from its "/", query included
  std::optional<std::string> authorization{};
  std::optional<std::string> content_type{};
  std::optional<std::string> body{};
};

// The request to send to `api_base` + the path, or why it is refused: another
// method than GET, POST, PUT, PATCH or DELETE, or a path that could leave the
// REST base (no leading "/", a "." or ".." segment, plain or escaped, a
// backslash, a control character, a space or a "#").
std::expected<Request, std::string> page_request(std::string_view api_base, const PageRequest& request);

// What the page reads of a reply: {"status", "headers" (lower-case names,
// several of one name joined by ", "; cookies and the wire's encoding and
// length left out), "body" (decoded)}. A body past
// the bound is not handed over: a success reply says {"tooLarge": true}
// instead, another keeps its status and headers with an empty body.
nlohmann::json page_reply(const Response& response);
// The same for a transport result; a request that got no reply is its error text.
std::expected<nlohmann::json, std::string> page_reply(const Result& result);

}  // namespace velkorin::net
