#include "core/json/write.hpp"

#include "core/base/utf8.hpp"

#include <charconv>
#include <cmath>

namespace velkorin::json {

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  frames_.push_back({true});
  return *this;
}

Writer& Writer::end_object() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (!frame.empty) newline(frames_.size());
  out_ += '}';
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  frames_.push_back({false});
  return *this;
}

Writer& Writer::end_array() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (!frame.empty) newline(frames_.size());
  out_ += ']';
  return *this;
}

Writer& Writer::key(std::string_view name) {
  Frame& frame = frames_.back();
  if (!frame.empty) out_ += ',';
  frame.empty = false;
  newline(frames_.size());
  append_quoted(out_, name);
  out_ += layout_ == Layout::Indented ? ": " : ":";
  after_key_ = true;
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
  return *this;
}

Writer& Writer::integer(std::int64_t v) {
  before_value();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  return *this;
}

Writer& Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  return *this;
}

Writer& Writer::number(double v) {
  if (!std::isfinite(v)) return null();
  before_value();
  out_ += format_double(v);
  return *this;
}

Writer& Writer::string(std::string_view v) {
  before_value();
  append_quoted(out_, v);
  return *this;
}

Writer& Writer::value(const nlohmann::json& v) { return any_value(v); }

Writer& Writer::value(const nlohmann::ordered_json& v) { return any_value(v); }

template <class BasicJson>
Writer& Writer::any_value(const BasicJson& v) {
  using T = typename BasicJson::value_t;
  switch (v.type()) {
    case T::boolean: return boolean(v.template get<bool>());
    case T::number_integer: return integer(v.template get<std::int64_t>());
    case T::number_unsigned: return unsigned_integer(v.template get<std::uint64_t>());
    case T::number_float: return number(v.template get<double>());
    case T::string: return string(v.template get_ref<const std::string&>());
    case T::array:
      begin_array();
      for (const auto& element : v) any_value(element);
      return end_array();
    case T::object:
      begin_object();
      for (const auto& [k, element] : v.items()) {
        key(k);
        any_value(element);
      }
      return end_object();
    case T::null:
    case T::binary:
    case T::discarded: break;
  }
  return null();
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (!frame.empty) out_ += ',';
  frame.empty = false;
  newline(frames_.size());
}

void Writer::newline(std::size_t depth) {
  if (layout_ != Layout::Indented) return;
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

std::string format_double(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";

  // The shortest round-trip digits, then laid out by our own rule.
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific).ptr;
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));  // d[.ddd]e±XX
  const auto e = sci.find('e');
  std::string digits(1, sci[0]);
  if (e > 1) digits.append(sci.substr(2, e - 2));
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  const bool exp_negative = exp_text.front() == '-';
  exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  if (exp_negative) exponent = -exponent;

  std::string out = v < 0 ? "-" : "";
  const double magnitude = std::fabs(v);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    if (exponent >= 0) {
      const auto int_len = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(exponent);
  }
  return out;
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  // What needs no escape is copied a run at a time: a screen's title or a
  // large payload's text goes over in a few appends, not a character each.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      if (const std::size_t len = utf8_sequence_length(text, i); len != 0) {
        i += len;
        continue;
      }
    }
    out.append(text.substr(run, i - run));
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += "\xEF\xBF\xBD";  // a byte that starts no valid sequence
        }
    }
    run = ++i;
  }
  out.append(text.substr(run));
  out += '"';
}

std::string quote(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

}  // namespace velkorin::json
