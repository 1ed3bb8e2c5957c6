#pragma once
// UTF-8 in one place: checking, decoding, repairing and measuring text, and
// the Unicode White_Space set. Everything else that reads text bytes asks here.
#include <cstddef>
#include <string>
#include <string_view>

namespace velkorin {

// Length in bytes of the well-formed UTF-8 sequence starting at `at`; 0 when the
// bytes there are not one (overlong, surrogate, truncated, past U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view text);

// The code point at `at` and its length in bytes; length 0 (and value 0) when
// the bytes there are not well-formed UTF-8.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};
CodePoint utf8_code_point_at(std::string_view text, std::size_t at);

// `text` with every byte that does not belong to a well-formed sequence, and
// every NUL byte, replaced by U+FFFD (titles and paths are C strings).
std::string to_valid_utf8(std::string_view text);

// ISO 8859-1 bytes as UTF-8.
std::string latin1_to_utf8(std::string_view text);

// The bytes that start a character (all but continuation bytes): the number of
// code points of valid text.
std::size_t utf8_code_point_count(std::string_view text);

// Length in UTF-16 code units of valid text: one per code point, two for those
// beyond the Basic Multilingual Plane.
std::size_t utf16_length(std::string_view text);

// Unicode's White_Space property (line ends, NEL and the wide spaces included).
bool is_unicode_white_space(char32_t c);

}  // namespace velkorin
