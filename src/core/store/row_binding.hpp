#pragma once
// What an INSERT written from a record's field list needs: its columns, its
// placeholders, and the values the store stamps on a row itself.
#include "core/model/record_fields.hpp"
#include "core/model/user_state.hpp"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace velkorin::db {

// "id, session_id, ..." over the columns, in their order.
std::string column_list(std::span<const std::string_view> columns);
// "?, ?, ..." with one mark for each of `count` columns.
std::string placeholder_list(std::size_t count);

// The value of a column the row alone holds: the signed-in user's id or
// organisation when the row is written.
template <class Kind>
const std::string& stamp(const UserContext& user) {
  static_assert(std::is_same_v<Kind, field_kind::OrgId> || std::is_same_v<Kind, field_kind::SignedInUser>);
  if constexpr (std::is_same_v<Kind, field_kind::OrgId>) return user.org_id;
  else return user.user_id;
}

}  // namespace velkorin::db
