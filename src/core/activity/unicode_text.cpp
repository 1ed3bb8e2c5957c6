#include "core/activity/unicode_text.hpp"

#include "core/base/utf8.hpp"

#include <glib.h>

#include <memory>

namespace velkorin {
namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const noexcept { g_free(p); }
};
using GString_ptr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string to_lower_unicode(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  GString_ptr lower{g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()))};
  return std::string(lower.get());
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = utf8_code_point_at(text, i);
    // An invalid byte is never whitespace; step over it alone.
    const bool valid = c.length != 0;
    const std::size_t length = valid ? c.length : 1;
    const bool space = valid && is_unicode_white_space(c.value);
    if (space && start != std::string_view::npos) {
      pieces.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!space && start == std::string_view::npos) {
      start = i;
    }
    i += length;
  }
  if (start != std::string_view::npos) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace velkorin
