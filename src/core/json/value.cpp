#include "core/json/value.hpp"

#include "core/base/log.hpp"
#include "core/json/write.hpp"

#include <fmt/format.h>

#include <optional>

namespace velkorin::json {
namespace {

// The library's message in our words. It quotes what it last read, which is
// outside text: its control characters are escaped.
std::string parse_error_text(const nlohmann::detail::exception& ex) {
  std::string_view what = ex.what();
  // Drop the library's "[json.exception.parse_error.101] " tag.
  if (const auto end = what.find("] "); what.starts_with("[json.exception") && end != what.npos)
    what.remove_prefix(end + 2);
  const auto at = what.find("at line ");
  const auto colon = what.find(':');
  if (at != what.npos && colon != what.npos && colon > at) {
    const auto where = what.substr(at, colon - at);
    // "…; expected end of input" is text after a whole value; "unexpected end
    // of input" is a value that was cut short.
    if (what.ends_with("; expected end of input")) return fmt::format("trailing characters {}", where);
    if (what.find("unexpected end of input") != what.npos) return fmt::format("unexpected end of input {}", where);
  }
  return log::escape_controls(what);
}

// Builds a Value from the parser's events. Containers are filled in place:
// a child is complete before its parent grows again, so the pointers on the
// stack stay valid.
class Builder {
public:
  using json = nlohmann::json;

  bool null() { return put({}); }
  bool boolean(bool v) { return put({v}); }
  bool number_integer(json::number_integer_t v) {
    return v < 0 ? put({std::int64_t{v}}) : put({static_cast<std::uint64_t>(v)});
  }
  bool number_unsigned(json::number_unsigned_t v) { return put({std::uint64_t{v}}); }
  bool number_float(json::number_float_t v, const std::string& lexeme) {
    // The parser falls back to a float for integers past 64 bits; keep those
    // as integers so readers can call them out of range.
    if (lexeme.find_first_of(".eE") == std::string::npos) return put({BigInteger{lexeme}});
    return put({double{v}});
  }
  bool string(std::string& v) { return put({std::move(v)}); }
  bool binary(json::binary_t&) { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) { return open({Value::Object{}}); }
  bool key(std::string& k) {
    std::get<Value::Object>(stack_.back()->data).push_back(Member{std::move(k), {}});
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open({Value::Array{}}); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    return fail(parse_error_text(ex));
  }

  Value take() { return std::move(root_); }
  const std::string& error() const { return error_; }

private:
  Value* slot() {
    if (stack_.empty()) return &root_;
    Value* top = stack_.back();
    if (auto* array = std::get_if<Value::Array>(&top->data)) return &array->emplace_back();
    return &std::get<Value::Object>(top->data).back().value;
  }
  bool put(Value v) {
    *slot() = std::move(v);
    return true;
  }
  bool open(Value container) {
    if (stack_.size() >= max_depth) return fail("recursion limit exceeded");
    Value* target = slot();
    *target = std::move(container);
    stack_.push_back(target);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  Value root_;
  std::vector<Value*> stack_;
  std::string error_;
};

// The library's own document builder with a depth count in front of it: a
// container past the limit ends the parse before it is built.
class BoundedDocument {
public:
  using json = nlohmann::json;

  explicit BoundedDocument(json& out) : dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& lexeme) { return dom_.number_float(v, lexeme); }
  bool string(std::string& v) { return dom_.string(v); }
  bool binary(json::binary_t&) { return fail("binary values are not JSON"); }
  bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
  bool key(std::string& k) { return dom_.key(k); }
  bool end_object() { return close() && dom_.end_object(); }
  bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
  bool end_array() { return close() && dom_.end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    return fail(parse_error_text(ex));
  }

  const std::string& error() const { return error_; }

private:
  bool open() { return ++depth_ <= max_depth || fail("recursion limit exceeded"); }
  bool close() {
    --depth_;
    return true;
  }
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t depth_ = 0;
  std::string error_;
};

std::expected<Value, std::string> convert(const nlohmann::json& in, std::size_t depth) {
  using T = nlohmann::json::value_t;
  switch (in.type()) {
    case T::null:
    case T::discarded: return Value{};
    case T::boolean: return Value{in.get<bool>()};
    case T::number_integer: {
      const auto v = in.get<std::int64_t>();
      return v < 0 ? Value{v} : Value{static_cast<std::uint64_t>(v)};
    }
    case T::number_unsigned: return Value{in.get<std::uint64_t>()};
    case T::number_float: return Value{in.get<double>()};
    case T::string: return Value{in.get<std::string>()};
    case T::binary: return std::unexpected("binary values are not JSON");
    case T::array:
    case T::object: break;
  }
  if (depth >= max_depth) return std::unexpected("recursion limit exceeded");
  if (in.is_array()) {
    Value::Array out;
    out.reserve(in.size());
    for (const auto& element : in) {
      auto v = convert(element, depth + 1);
      if (!v) return v;
      out.push_back(std::move(*v));
    }
    return Value{std::move(out)};
  }
  Value::Object out;
  out.reserve(in.size());
  for (const auto& [key, element] : in.items()) {
    auto v = convert(element, depth + 1);
    if (!v) return v;
    out.push_back(Member{key, std::move(*v)});
  }
  return Value{std::move(out)};
}

// The library ends its input at a NUL byte and skips a leading byte-order
// mark, so either would let bytes that are not the value pass unread. Neither
// can stand in a JSON text (a NUL inside a string must be escaped).
std::optional<std::string> unreadable_bytes(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return "byte-order mark before the value";
  if (const auto at = text.find('\0'); at != text.npos) return fmt::format("NUL byte at offset {}", at);
  return std::nullopt;
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  if (auto refused = unreadable_bytes(text)) return std::unexpected(std::move(*refused));
  Builder builder;
  if (!nlohmann::json::sax_parse(text, &builder)) return std::unexpected(builder.error());
  return builder.take();
}

std::expected<Value, std::string> from_nlohmann(const nlohmann::json& value) { return convert(value, 0); }

std::expected<nlohmann::json, std::string> parse_json(std::string_view text) {
  if (auto refused = unreadable_bytes(text)) return std::unexpected(std::move(*refused));
  nlohmann::json out;
  BoundedDocument document(out);
  if (!nlohmann::json::sax_parse(text, &document)) return std::unexpected(document.error());
  return out;
}

std::string describe(const Value& value) {
  struct Describe {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool v) const { return fmt::format("boolean `{}`", v); }
    std::string operator()(std::int64_t v) const { return fmt::format("integer `{}`", v); }
    std::string operator()(std::uint64_t v) const { return fmt::format("integer `{}`", v); }
    std::string operator()(double v) const { return fmt::format("floating point `{}`", format_double(v)); }
    std::string operator()(const BigInteger& v) const { return fmt::format("integer `{}`", v.digits); }
    std::string operator()(const std::string& v) const { return fmt::format("string {}", quote(v)); }
    std::string operator()(const Value::Array&) const { return "sequence"; }
    std::string operator()(const Value::Object&) const { return "map"; }
  };
  return std::visit(Describe{}, value.data);
}

}  // namespace velkorin::json
