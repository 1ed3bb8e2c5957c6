#include "core/json/value_members.hpp"

#include <algorithm>
#include <vector>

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

namespace {

void write_with(Writer& w, const Value& v, bool sorted) {
  struct Visit {
    Writer& w;
    bool sorted;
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
      for (const auto& element : a) std::visit(*this, element.data);
      w.end_array();
    }
    void operator()(const Value::Object& o) const {
      std::vector<const Member*> members;
      members.reserve(o.size());
      for (const auto& m : o) members.push_back(&m);
      if (sorted) std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->key < b->key; });
      w.begin_object();
      for (const auto* m : members) {
        w.key(m->key);
        std::visit(*this, m->value.data);
      }
      w.end_object();
    }
  };
  std::visit(Visit{w, sorted}, v.data);
}

}  // namespace

void write_value(Writer& w, const Value& v) { write_with(w, v, false); }
void write_sorted(Writer& w, const Value& v) { write_with(w, v, true); }

std::optional<std::string> repeated_key(const Value& v) {
  if (const auto* array = v.array()) {
    for (const auto& element : *array)
      if (auto repeated = repeated_key(element)) return repeated;
    return std::nullopt;
  }
  const auto* object = v.object();
  if (!object) return std::nullopt;
  std::vector<std::string_view> keys;
  keys.reserve(object->size());
  for (const auto& m : *object) keys.push_back(m.key);
  std::sort(keys.begin(), keys.end());
  if (auto at = std::adjacent_find(keys.begin(), keys.end()); at != keys.end()) return std::string(*at);
  for (const auto& m : *object)
    if (auto repeated = repeated_key(m.value)) return repeated;
  return std::nullopt;
}

}  // namespace velkorin::json
