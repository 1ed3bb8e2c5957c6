#include "core/model/breaks.hpp"

#include "core/model/decimal.hpp"

namespace velkorin {

void write_value(json::Writer& w, const BreakData& b) {
  w.begin_object();
#define VELKORIN_WRITE_FIELD(name, kind, forms) VELKORIN_IN_EXCHANGE(forms, w.field(#name, b.name);)
  VELKORIN_BREAK_FIELDS(VELKORIN_WRITE_FIELD)
#undef VELKORIN_WRITE_FIELD
  w.end_object();
}

namespace {

BreakData break_to_payload(BreakRecord&& b) {
  BreakData d;
#define VELKORIN_TO_DATA(name, kind, forms) \
  VELKORIN_IN_EXCHANGE(forms, field_kind::convert<field_kind::kind>(std::move(b.name), d.name);)
  VELKORIN_BREAK_FIELDS(VELKORIN_TO_DATA)
#undef VELKORIN_TO_DATA
  return d;
}

}  // namespace

std::vector<BreakData> breaks_to_payload(std::vector<BreakRecord> breaks) {
  return field_kind::convert_each<BreakData>(std::move(breaks), break_to_payload);
}

void field_kind::DecimalId::convert(std::string_view column, std::int64_t& out) {
  out = parse_decimal_i64(column).value_or(0);
}

}  // namespace velkorin
