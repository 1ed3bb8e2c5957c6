#include "core/base/log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace velkorin::log {
namespace {

std::mutex g_mutex;                       // guards g_capture and every capture's text
Capture* g_capture = nullptr;
std::atomic<bool> g_capturing{false};     // lets the usual path skip the lock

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

std::string redact_url(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url.substr(0, url.find_first_of("?#")));
  const auto authority = scheme_end + 3;
  const auto authority_end = std::min(url.find_first_of("/?#", authority), url.size());
  const auto at = url.substr(authority, authority_end - authority).rfind('@');
  const auto host = at == std::string_view::npos ? authority : authority + at + 1;
  const auto rest = url.substr(host);
  std::string result(url.substr(0, authority));
  result += rest.substr(0, rest.find_first_of("?#"));
  return result;
}

}  // namespace velkorin::log
