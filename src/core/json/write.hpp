#pragma once
// The ordered JSON writer: records come out with their keys in declaration
// order, floats in their shortest round-trip form, and texts escaped the one way
// every file and reply of the program uses.
//
//   Writer w;                    compact (Writer{Layout::Indented} for files)
//   w.begin_object().field("id", id).field("score", 0.5).end_object();
//   std::string text = w.take();
//
// A type becomes writable by declaring `void write_value(json::Writer&, const T&)`
// next to it (found by argument-dependent lookup); `to_json_text(value)` then
// writes a whole value. The writer never fails.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::json {

enum class Layout {
  Compact,   // no whitespace at all
  Indented,  // two spaces per level, ": " after keys, one member or element per line
};

class Writer {
public:
  explicit Writer(Layout layout = Layout::Compact) : layout_(layout) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);

  Writer& null();
  Writer& boolean(bool v);
  Writer& integer(std::int64_t v);
  Writer& unsigned_integer(std::uint64_t v);
  Writer& number(double v);  // null when not finite
  Writer& string(std::string_view v);
  // A generic value in our number and text forms; objects keep the member order
  // the value holds (ascending keys for nlohmann::json, insertion order for ordered_json).
  Writer& value(const nlohmann::json& v);
  Writer& value(const nlohmann::ordered_json& v);

  template <class T>
  Writer& field(std::string_view name, const T& v);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

private:
  template <class BasicJson>
  Writer& any_value(const BasicJson& v);
  void before_value();
  void newline(std::size_t depth);

  struct Frame {
    bool is_object;
    bool empty = true;
  };
  Layout layout_;
  std::string out_;
  std::vector<Frame> frames_;
  bool after_key_ = false;
};

// Shortest text that reads back as the same double, with a fractional part for
// whole values: plain decimals from 0.00001 up to (not including) 1e16, exponent
// form outside ("1e16", "1.5e-7"). Non-finite values give "NaN", "inf", "-inf"
// (for messages; the writer puts null).
std::string format_double(double v);

// `text` as a JSON string literal, quotes included. Bytes that are not UTF-8
// become U+FFFD so the output is always valid JSON.
std::string quote(std::string_view text);
void append_quoted(std::string& out, std::string_view text);

inline void write_value(Writer& w, std::string_view v) { w.string(v); }
inline void write_value(Writer& w, const std::string& v) { w.string(v); }
inline void write_value(Writer& w, const char* v) { w.string(v); }
inline void write_value(Writer& w, bool v) { w.boolean(v); }
inline void write_value(Writer& w, int v) { w.integer(v); }
inline void write_value(Writer& w, long v) { w.integer(v); }
inline void write_value(Writer& w, unsigned v) { w.unsigned_integer(v); }
inline void write_value(Writer& w, unsigned long v) { w.unsigned_integer(v); }
inline void write_value(Writer& w, double v) { w.number(v); }
inline void write_value(Writer& w, const nlohmann::json& v) { w.value(v); }
inline void write_value(Writer& w, const nlohmann::ordered_json& v) { w.value(v); }
// RFC 3339 in UTC with a Z; the fraction only as long as it needs (3, 6 or 9 digits).
void write_value(Writer& w, std::chrono::sys_time<std::chrono::nanoseconds> v);

template <class T>
void write_value(Writer& w, const std::optional<T>& v) {
  if (v) write_value(w, *v);
  else w.null();
}

template <class T>
void write_value(Writer& w, const std::vector<T>& list) {
  w.begin_array();
  for (const auto& element : list) write_value(w, element);
  w.end_array();
}

// A (name, count) pair is a two-element array: ["chrome",45].
template <class T>
void write_value(Writer& w, const std::pair<std::string, T>& pair) {
  w.begin_array();
  write_value(w, pair.first);
  write_value(w, pair.second);
  w.end_array();
}

template <class T>
void write_value(Writer& w, const std::map<std::string, T>& map) {
  w.begin_object();
  for (const auto& [k, v] : map) w.field(k, v);
  w.end_object();
}

template <class T>
Writer& Writer::field(std::string_view name, const T& v) {
  key(name);
  write_value(*this, v);
  return *this;
}

template <class T>
std::string to_json_text(const T& v, Layout layout = Layout::Compact) {
  Writer w(layout);
  write_value(w, v);
  return w.take();
}

}  // namespace velkorin::json
