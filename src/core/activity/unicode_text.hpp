#pragma once
// Unicode-aware text helpers for matching window titles, application names and URLs.
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

// The full Unicode lower-case mapping of `text` (so "CODE", "Ǆ" and "Straße"
// all lower-case properly, not just ASCII), the same under every locale.
// Invalid UTF-8 sequences become U+FFFD.
std::string to_lower_unicode(std::string_view text);

// The pieces of `text` between runs of Unicode White_Space characters; no empty pieces.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace velkorin
