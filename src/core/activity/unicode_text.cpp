#include "core/activity/unicode_text.hpp"

#include <glib.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include <memory>

namespace velkorin {
namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const noexcept { g_free(p); }
};
using GString_ptr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string to_valid_utf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  GString_ptr valid{g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()))};
  return std::string(valid.get());
}

std::string to_lower_unicode(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  std::string lower;
  lower.reserve(valid.size());
  icu::StringByteSink<std::string> sink(&lower);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale, never the process's: under a Turkish LC_CTYPE the
  // locale's rules would turn "VIM" into "vım" and the keywords would miss.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())), sink,
                            nullptr, status);
  return U_SUCCESS(status) ? lower : valid;
}

namespace {

// Unicode White_Space: GLib's g_unichar_isspace covers the separators and most
// ASCII controls, but not VT (U+000B) or NEXT LINE (U+0085).
bool is_white_space(gunichar c) { return g_unichar_isspace(c) || c == 0x0B || c == 0x85; }

}  // namespace

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    const gunichar c = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    // An invalid byte is never whitespace; step over it alone.
    const bool valid = c < 0x110000;
    const std::size_t length = valid ? static_cast<std::size_t>(g_utf8_skip[static_cast<guchar>(text[i])]) : 1;
    const bool space = valid && is_white_space(c);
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
