#include "core/activity/unicode_text.hpp"

#include "core/base/utf8.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

namespace velkorin {
std::string to_lower_unicode(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  std::string lower;
  lower.reserve(valid.size());
  icu::StringByteSink<std::string> sink(&lower);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale, never the process's: under a Turkish LC_CTYPE the
  // locale's rules would turn "VIM" into "vım" and the keywords would miss.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())), sink, nullptr,
                            status);
  return U_SUCCESS(status) ? lower : valid;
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
