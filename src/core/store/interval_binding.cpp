#include "core/store/interval_binding.hpp"

#include <string_view>
#include <type_traits>

namespace velkorin::db {
namespace {

std::string joined(std::string_view (*each)(std::string_view)) {
  std::string out;
  for (std::string_view column : kIntervalColumns) {
    if (!out.empty()) out += ", ";
    out += each(column);
  }
  return out;
}

// The value bound for a column of the record: its own, a list as its JSON
// text, the user it names or else the signed-in one.
template <class Kind, class Field>
decltype(auto) column_value(const Field& field, const UserContext& user) {
  if constexpr (std::is_same_v<Kind, interval_kind::List>) return json_string_list(field);
  else if constexpr (std::is_same_v<Kind, interval_kind::UserId>)
    return field && !field->empty() ? *field : user.user_id;
  else return (field);
}

}  // namespace

const std::string& interval_column_names() {
  static const std::string names = joined([](std::string_view column) { return column; });
  return names;
}

const std::string& interval_placeholders() {
  static const std::string marks = joined([](std::string_view) { return std::string_view{"?"}; });
  return marks;
}

int bind_interval(sqlite::Statement& statement, int first, const UserContext& user, const ActivityInterval& i) {
  int column = first - 1;
#define VELKORIN_BIND_COLUMN(name, kind, forms)                                                                  \
  VELKORIN_INTERVAL_IN_RECORD(forms, statement.bind(++column, column_value<interval_kind::kind>(i.name, user));) \
  VELKORIN_INTERVAL_ROW_ONLY(forms, statement.bind(++column, user.org_id);)
  VELKORIN_INTERVAL_FIELDS(VELKORIN_BIND_COLUMN)
#undef VELKORIN_BIND_COLUMN
  return column + 1;
}

}  // namespace velkorin::db
