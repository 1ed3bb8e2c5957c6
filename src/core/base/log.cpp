#include "core/base/log.hpp"

#include "core/base/utf8.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace velkorin::log {
namespace {

std::mutex g_mutex;  // guards g_capture and every capture's text
Capture* g_capture = nullptr;
std::atomic<bool> g_capturing{false};  // lets the usual path skip the lock

}  // namespace

void write(Stream stream, std::string_view text) {
  if (g_capturing.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_mutex);
    if (g_capture != nullptr) {
      (stream == Stream::Out ? g_capture->out_ : g_capture->err_).append(text);
      return;
    }
  }
  std::fwrite(text.data(), 1, text.size(), stream == Stream::Out ? stdout : stderr);
}

Capture::Capture() {
  std::lock_guard lock(g_mutex);
  previous_ = g_capture;
  g_capture = this;
  g_capturing.store(true, std::memory_order_release);
}

Capture::~Capture() {
  std::lock_guard lock(g_mutex);
  g_capture = previous_;
  g_capturing.store(g_capture != nullptr, std::memory_order_release);
}

std::string Capture::text(Stream stream) const {
  std::lock_guard lock(g_mutex);
  return stream == Stream::Out ? out_ : err_;
}

std::vector<std::string> Capture::lines(Stream stream) const {
  const std::string all = text(stream);
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\n', start);
    if (end == std::string::npos) {
      result.push_back(all.substr(start));
      break;
    }
    result.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

namespace {

// The URL cut down to what a line may show, not yet escaped.
std::string shortened_url(std::string_view url) {
  if (url.empty()) return {};
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) {
    // Not a URL with a host: nothing after its scheme is shown.
    const auto colon = url.find(':');
    return colon == std::string_view::npos ? std::string("(not a URL)") : fmt::format("{}:…", url.substr(0, colon));
  }
  const auto scheme = url.substr(0, scheme_end);
  const auto authority = scheme_end + 3;
  // User info ends at the last '@' before the path; a query or fragment before
  // that '@' makes the text no usable URL, and it may hide a password.
  const auto path_start = std::min(url.find('/', authority), url.size());
  auto host = authority;
  if (const auto at = url.substr(authority, path_start - authority).rfind('@'); at != std::string_view::npos) {
    if (url.substr(authority, at).find_first_of("?#") != std::string_view::npos) return fmt::format("{}:…", scheme);
    host = authority + at + 1;
  }
  const auto rest = url.substr(host, url.find_first_of("?#", host) - host);
  if (rest.empty() || rest.front() == '/') return fmt::format("{}:…", scheme);
  return fmt::format("{}://{}", scheme, rest);
}

bool is_escaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||  // controls, line ends
         c == 0x061C || c == 0x200E || c == 0x200F ||                           // direction marks
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);          // embeddings, isolates
}

// Appends the character at `at` as a line may show it; returns its length in `text`.
std::size_t append_escaped(std::string_view text, std::size_t at, std::string& out) {
  const auto cp = utf8_code_point_at(text, at);
  if (cp.length == 0) {
    out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[at]));
    return 1;
  }
  if (!is_escaped(cp.value)) out.append(text.substr(at, cp.length));
  else if (cp.value == '\n') out += "\\n";
  else if (cp.value == '\r') out += "\\r";
  else if (cp.value == '\t') out += "\\t";
  else if (cp.value < 0x80) out += fmt::format("\\x{:02x}", static_cast<unsigned>(cp.value));
  else out += fmt::format("\\u{:04x}", static_cast<unsigned>(cp.value));
  return cp.length;
}

}  // namespace

std::string redact_url(std::string_view url) { return escape_controls(shortened_url(url)); }

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) at += append_escaped(text, at, out);
  return out;
}

EscapedStart escaped_start(std::string_view text, std::size_t limit) {
  EscapedStart start;
  std::string piece;
  for (std::size_t at = 0; at < text.size();) {
    piece.clear();
    const auto length = append_escaped(text, at, piece);
    if (start.text.size() + piece.size() > limit) {
      start.cut = true;
      break;
    }
    start.text += piece;
    at += length;
  }
  return start;
}

std::string escaped_excerpt(std::string_view text, std::size_t limit) {
  auto start = escaped_start(text, limit);
  if (start.cut) start.text += fmt::format("… ({} bytes)", text.size());
  return std::move(start.text);
}

}  // namespace velkorin::log
