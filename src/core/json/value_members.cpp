#include "core/json/value_members.hpp"

namespace velkorin::json {

const Value* member(const Value& v, std::string_view key) {
  const auto* object = v.object();
  if (!object) return nullptr;
  for (const auto& m : *object)
    if (m.key == key) return &m.value;
  return nullptr;
}

std::optional<std::string> text_member(const Value& v, std::string_view key) {
  const auto* m = member(v, key);
  if (!m || !m->string()) return std::nullopt;
  return *m->string();
}

std::optional<std::uint64_t> unsigned_member(const Value& v, std::string_view key) {
  const auto* m = member(v, key);
  if (!m) return std::nullopt;
  if (const auto* u = std::get_if<std::uint64_t>(&m->data)) return *u;
  return std::nullopt;
}

std::optional<double> number_member(const Value& v, std::string_view key) {
  const auto* m = member(v, key);
  if (!m) return std::nullopt;
  if (const auto* u = std::get_if<std::uint64_t>(&m->data)) return static_cast<double>(*u);
  if (const auto* i = std::get_if<std::int64_t>(&m->data)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&m->data)) return *d;
  return std::nullopt;
}

void write_value(Writer& w, const Value& v) {
  struct Visit {
    Writer& w;
    void operator()(std::monostate) const { w.null(); }
    void operator()(bool b) const { w.boolean(b); }
    void operator()(std::int64_t i) const { w.integer(i); }
    void operator()(std::uint64_t u) const { w.unsigned_integer(u); }
    void operator()(double d) const { w.number(d); }
    // Too large for 64 bits: written as the digits it came with, which is still a JSON number.
    void operator()(const BigInteger& b) const { w.value(nlohmann::json::parse(b.digits)); }
    void operator()(const std::string& s) const { w.string(s); }
    void operator()(const Value::Array& a) const {
      w.begin_array();
      for (const auto& element : a) write_value(w, element);
      w.end_array();
    }
    void operator()(const Value::Object& o) const {
      w.begin_object();
      for (const auto& m : o) {
        w.key(m.key);
        write_value(w, m.value);
      }
      w.end_object();
    }
  };
  std::visit(Visit{w}, v.data);
}

}  // namespace velkorin::json
