#include "core/net/page_request.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace velkorin::net {
namespace {

constexpr std::array kMethods = {"GET", "POST", "PUT", "PATCH", "DELETE"};
// The page never holds the service's cookies, and the body it gets is
// already decoded, so the wire's encoding and length would misdescribe it.
constexpr std::array<std::string_view, 4> kWithheldHeaders = {"set-cookie", "set-cookie2", "content-encoding",
                                                              "content-length"};

std::string lowered(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "." or ".." as a segment, also written with "%2e": the transport would
// resolve either to a place above the REST base.
bool is_dot_segment(std::string_view segment) {
  const auto text = lowered(segment);
  std::string unescaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "%2e") == 0) {
      unescaped += '.';
      i += 2;
    } else {
      unescaped += text[i];
    }
  }
  return unescaped == "." || unescaped == "..";
}

std::optional<std::string> path_refusal(std::string_view path) {
  if (!path.starts_with('/')) return "it does not start with \"/\"";
  if (std::ranges::any_of(path, [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == '\\' || c == '#'; }))
    return "it holds a space, a control character, a backslash or a \"#\"";
  const auto route = path.substr(0, path.find('?'));
  for (std::size_t start = 1; start <= route.size();) {
    const auto end = std::min(route.find('/', start), route.size());
    if (is_dot_segment(route.substr(start, end - start))) return "it holds a \".\" or \"..\" segment";
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::expected<Request, std::string> page_request(std::string_view api_base, const PageRequest& page) {
  if (std::ranges::find(kMethods, page.method) == kMethods.end())
    return std::unexpected(fmt::format("The method '{}' is not one the page may use", page.method));
  if (auto refusal = path_refusal(page.path))
    return std::unexpected(fmt::format("A page request outside the service was refused: {}", *refusal));
  Request request{.method = page.method,
                  .url = fmt::format("{}{}", api_base, page.path),
                  .body = page.body,
                  .carries_credentials = true,
                  // One byte more than is handed over tells a body at the bound from one cut there.
                  .max_body = kMaxPageReply + 1};
  if (page.authorization) request.headers.push_back({"Authorization", *page.authorization});
  if (page.content_type) request.headers.push_back({"Content-Type", *page.content_type});
  return request;
}

nlohmann::json page_reply(const Response& response) {
  std::map<std::string, std::string> headers;
  for (const auto& [name, value] : response.headers) {
    if (std::ranges::find(kWithheldHeaders, name) != kWithheldHeaders.end()) continue;
    auto [entry, added] = headers.try_emplace(name, value);
    if (!added) entry->second += ", " + value;
  }
  const bool cut = response.body.size() > kMaxPageReply;
  if (cut && response.ok()) return {{"tooLarge", true}};
  return {{"status", response.status}, {"headers", headers}, {"body", cut ? std::string() : response.body}};
}

std::expected<nlohmann::json, std::string> page_reply(const Result& result) {
  if (result) return page_reply(*result);
  if (result.error().kind == ErrorKind::TooLarge) return nlohmann::json{{"tooLarge", true}};
  return std::unexpected(result.error().message);
}

}  // namespace velkorin::net
