#pragma once
// Every line the program prints passes through here: reports go to standard
// output and warnings and failures to standard error, byte for byte as the
// caller formats them (emoji markers and line ends included). Tests take the
// lines with log::Capture instead of reading the real streams, any URL is
// reduced by redact_url before it reaches a line, and any text from outside
// (service bodies, names, typed e-mails) passes escape_controls first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace velkorin::log {

enum class Stream : std::uint8_t { Out, Err };

// Writes `text` as it is. A stream that cannot be written is not an error of
// the caller's: the text is dropped.
void write(Stream stream, std::string_view text);

template <class... Args>
void out(fmt::format_string<Args...> format, Args&&... args) {
  write(Stream::Out, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void err(fmt::format_string<Args...> format, Args&&... args) {
  write(Stream::Err, fmt::format(format, std::forward<Args>(args)...));
}

// While one lives, everything written (from any thread) is kept here instead
// of reaching the streams; captures nest, the newest one takes the text.
class Capture {
public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Everything written to the stream so far, as written.
  std::string text(Stream stream) const;
  // The same, cut into lines (without their ends); a last unended line counts.
  std::vector<std::string> lines(Stream stream) const;

private:
  friend void write(Stream, std::string_view);
  Capture* previous_ = nullptr;
  std::string out_;
  std::string err_;
};

// A URL as it may appear in a line: scheme, host, port and path only, escaped
// as escape_controls does. The user and password, the query and the fragment
// are dropped. Text without a scheme only loses its query and fragment.
std::string redact_url(std::string_view url);

// Outside text as it may appear in a log line or a message shown on the page:
// it cannot start a line of its own, drive a terminal or turn text around.
// Line feed, carriage return and tab read \n, \r and \t; other C0 controls,
// DEL and bytes that are not UTF-8 read \xNN; C1 controls, the line and
// paragraph separators, the bidirectional embeddings, overrides and isolates
// and the direction marks read \uNNNN. Everything else, emoji included, is
// kept as it is. This is the one escape for outside text: every excerpt and
// redaction ends here.
std::string escape_controls(std::string_view text);

// The start of outside text, escaped as escape_controls does and cut before
// the first character whose escaped form would take it past `limit` bytes.
struct EscapedStart {
  std::string text;
  bool cut = false;  // something was left out
};
EscapedStart escaped_start(std::string_view text, std::size_t limit);

// escaped_start's text, followed by "… (N bytes)" naming the text's whole size
// when it was cut.
std::string escaped_excerpt(std::string_view text, std::size_t limit);

}  // namespace velkorin::log
