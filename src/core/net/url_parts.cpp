#include "core/net/url_parts.hpp"

#include <curl/curl.h>

#include <charconv>
#include <memory>

namespace velkorin::net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};

// The part as text; none when the URL has no such part.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK) {
    curl_free(text);
    return std::nullopt;
  }
  std::string out(text);
  curl_free(text);
  return out;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
  // The transport takes the address as a C string: a NUL would cut it elsewhere.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  const std::unique_ptr<CURLU, UrlDeleter> handle{curl_url()};
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  UrlParts parts;
  parts.scheme = lower(part(handle.get(), CURLUPART_SCHEME).value_or(""));
  parts.has_user_info = part(handle.get(), CURLUPART_USER) || part(handle.get(), CURLUPART_PASSWORD) ||
                        part(handle.get(), CURLUPART_OPTIONS);
  parts.host = lower(part(handle.get(), CURLUPART_HOST).value_or(""));
  if (const auto port = part(handle.get(), CURLUPART_PORT)) {
    std::uint16_t number = 0;
    const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), number);
    if (ec != std::errc{} || end != port->data() + port->size()) return std::nullopt;
    parts.port = number;
  }
  if (parts.scheme.empty() || parts.host.empty()) return std::nullopt;
  return parts;
}

}  // namespace velkorin::net
