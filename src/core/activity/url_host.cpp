#include "core/activity/url_host.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <locale.h>

#include <array>
#include <charconv>
#include <memory>

#include <fmt/format.h>

namespace velkorin {
namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
struct CurlFree {
  void operator()(char* text) const noexcept { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlFree>;

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
char ascii_lower(char c) { return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Browsers drop surrounding C0 controls and spaces and every tab or newline
// inside before parsing.
std::string clean_input(std::string_view url) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20) url.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(url.size());
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
  return cleaned;
}

bool is_special_scheme(std::string_view scheme) {
  for (std::string_view special : {"http", "https", "ws", "wss", "ftp", "file"})
    if (scheme == special) return true;
  return false;
}

// A host whose last label is a number is an IPv4 address or nothing at all.
bool ends_in_number(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  const auto dot = host.rfind('.');
  std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  if (last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return (last.starts_with("0x") || last.starts_with("0X")) &&
         last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

bool is_canonical_ipv4(std::string_view host) {
  in_addr address{};
  const std::string text(host);
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
  std::array<char, INET_ADDRSTRLEN> back{};
  return inet_ntop(AF_INET, &address, back.data(), back.size()) != nullptr && text == back.data();
}

// "[0:0::FFFF:7f00:1]" as browsers write it: lower-case hex, the first longest
// run of two or more zero pieces compressed, no embedded IPv4 form.
std::optional<std::string> serialise_ipv6(std::string_view bracketed) {
  if (bracketed.size() < 2 || bracketed.back() != ']') return std::nullopt;
  const std::string inner(bracketed.substr(1, bracketed.size() - 2));
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET6, inner.c_str(), bytes.data()) != 1) return std::nullopt;
  std::array<unsigned, 8> pieces{};
  for (std::size_t i = 0; i < 8; ++i) pieces[i] = (unsigned{bytes[2 * i]} << 8) | bytes[2 * i + 1];

  std::size_t best_start = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_length) best_start = i, best_length = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    out += fmt::format("{:x}", pieces[i]);
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// libcurl's punycode conversion reads the thread's character set, so the
// conversion runs with a UTF-8 character set on this thread only.
class Utf8CharsetScope {
public:
  Utf8CharsetScope() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 != locale_t{}) previous_ = uselocale(utf8);
  }
  ~Utf8CharsetScope() {
    if (previous_ != locale_t{}) uselocale(previous_);
  }
  Utf8CharsetScope(const Utf8CharsetScope&) = delete;
  Utf8CharsetScope& operator=(const Utf8CharsetScope&) = delete;

private:
  locale_t previous_{};
};

}  // namespace

std::optional<std::string> url_host(std::string_view url) {
  const std::string cleaned = clean_input(url);
  if (cleaned.empty() || cleaned.find('\0') != std::string::npos) return std::nullopt;

  std::unique_ptr<CURLU, CurlUrlDeleter> handle{curl_url()};
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, cleaned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;

  char* raw_scheme = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &raw_scheme, 0) != CURLUE_OK) return std::nullopt;
  CurlText scheme_text{raw_scheme};
  std::string scheme(scheme_text.get());
  for (char& c : scheme) c = ascii_lower(c);

  char* raw_host = nullptr;
  CURLUcode got_host{};
  {
    Utf8CharsetScope charset;
    got_host = curl_url_get(handle.get(), CURLUPART_HOST, &raw_host, CURLU_PUNYCODE);
  }
  // libcurl can hand back the unconverted host together with a failed IDN
  // conversion: the text is ours to free either way.
  CurlText host_text{raw_host};
  if (got_host != CURLUE_OK) return std::nullopt;
  std::string host(host_text.get());
  if (host.empty()) return std::nullopt;
  if (host.front() == '[') return serialise_ipv6(host);
  if (!is_special_scheme(scheme)) return host;  // other schemes keep their host as written

  for (char& c : host) c = ascii_lower(c);
  if (ends_in_number(host) && !is_canonical_ipv4(host)) return std::nullopt;
  return host;
}

}  // namespace velkorin
