#pragma once
// How a record kept in several forms is declared: one list of its fields, in
// its row's column order, X(name, kind, forms), from which each form's members
// and the code over them are written.
//   kind   how the value is held in each form (the structs below)
//   forms  Shared   the record, the exchange form and the row
//          Stored   the record and the row: the store's bookkeeping, never exchanged
//          Sent     the exchange form and the row: known once the store has it
//          RowOnly  the row alone: written by the store, not part of the record
//
// The record is what the program builds and the store writes; the exchange
// form is what crosses to the page or the service; the row is as read back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// VELKORIN_IN_RECORD(forms, code...) is the code when the record holds the
// field and nothing otherwise; likewise for the exchange form (and the fields
// it lacks), and for the fields of the row alone.
#define VELKORIN_IN_RECORD(forms, ...) VELKORIN_IN_RECORD_##forms(__VA_ARGS__)
#define VELKORIN_IN_RECORD_Shared(...) __VA_ARGS__
#define VELKORIN_IN_RECORD_Stored(...) __VA_ARGS__
#define VELKORIN_IN_RECORD_Sent(...)
#define VELKORIN_IN_RECORD_RowOnly(...)
#define VELKORIN_IN_EXCHANGE(forms, ...) VELKORIN_IN_EXCHANGE_##forms(__VA_ARGS__)
#define VELKORIN_IN_EXCHANGE_Shared(...) __VA_ARGS__
#define VELKORIN_IN_EXCHANGE_Stored(...)
#define VELKORIN_IN_EXCHANGE_Sent(...) __VA_ARGS__
#define VELKORIN_IN_EXCHANGE_RowOnly(...)
#define VELKORIN_NOT_IN_EXCHANGE(forms, ...) VELKORIN_NOT_IN_EXCHANGE_##forms(__VA_ARGS__)
#define VELKORIN_NOT_IN_EXCHANGE_Shared(...)
#define VELKORIN_NOT_IN_EXCHANGE_Stored(...) __VA_ARGS__
#define VELKORIN_NOT_IN_EXCHANGE_Sent(...)
#define VELKORIN_NOT_IN_EXCHANGE_RowOnly(...) __VA_ARGS__
#define VELKORIN_ROW_ONLY(forms, ...) VELKORIN_ROW_ONLY_##forms(__VA_ARGS__)
#define VELKORIN_ROW_ONLY_Shared(...)
#define VELKORIN_ROW_ONLY_Stored(...)
#define VELKORIN_ROW_ONLY_Sent(...)
#define VELKORIN_ROW_ONLY_RowOnly(...) __VA_ARGS__

// The members of each form, in list order.
#define VELKORIN_RECORD_MEMBER(name, kind, forms) \
  VELKORIN_IN_RECORD(forms, ::velkorin::field_kind::kind::Record name{};)
#define VELKORIN_EXCHANGE_MEMBER(name, kind, forms) \
  VELKORIN_IN_EXCHANGE(forms, ::velkorin::field_kind::kind::Exchange name{};)
#define VELKORIN_ROW_MEMBER(name, kind, forms) ::velkorin::field_kind::kind::Row name{};

// The names of a list's columns, as an initializer of a std::array.
#define VELKORIN_COLUMN_NAME(name, kind, forms) std::string_view{#name},

namespace velkorin::field_kind {

// Integers in the row and the exchange form are signed 64-bit, as SQLite and
// the service hold them, unless a kind says otherwise.
struct Text {
  using Record = std::string;
  using Exchange = std::string;
  using Row = std::string;
};
// Absent is NULL in the row and null in JSON.
struct OptionalText {
  using Record = std::optional<std::string>;
  using Exchange = std::optional<std::string>;
  using Row = std::optional<std::string>;
};
// Unix seconds, or a length in seconds.
struct Seconds {
  using Record = std::uint64_t;
  using Exchange = std::int64_t;
  using Row = std::int64_t;
};
// A number kept signed in every form.
struct Integer {
  using Record = std::int64_t;
  using Exchange = std::int64_t;
  using Row = std::int64_t;
};
// Events counted in the interval.
struct Count {
  using Record = std::uint32_t;
  using Exchange = std::int64_t;
  using Row = std::int64_t;
};
// A measure of a page that may be absent; the service takes 32 bits.
struct OptionalCount {
  using Record = std::optional<std::uint32_t>;
  using Exchange = std::optional<std::int32_t>;
  using Row = std::optional<std::int64_t>;
};
struct Score {
  using Record = double;
  using Exchange = double;
  using Row = double;
};
struct OptionalReal {
  using Record = std::optional<double>;
  using Exchange = std::optional<double>;
  using Row = std::optional<double>;
};
// A project's or task's id, or a time, that may be absent.
struct OptionalNumber {
  using Record = std::optional<std::uint64_t>;
  using Exchange = std::optional<std::int64_t>;
  using Row = std::optional<std::int64_t>;
};
// An id that may be absent, signed in every form.
struct OptionalInteger {
  using Record = std::optional<std::int64_t>;
  using Exchange = std::optional<std::int64_t>;
  using Row = std::optional<std::int64_t>;
};
// 0 or 1 in the row.
struct Flag {
  using Record = bool;
  using Exchange = bool;
  using Row = std::int64_t;
};
// Names; the row keeps them as the JSON text json_string_list writes.
struct List {
  using Record = std::vector<std::string>;
  using Exchange = std::vector<std::string>;
  using Row = std::string;
  // Text that is not a JSON array of strings gives the empty list.
  static void convert(std::string_view column, std::vector<std::string>& out);
};
// The user's numeric id: text in the record (none when unknown), a number in
// the exchange form, '' in the row when unknown.
struct UserId {
  using Record = std::optional<std::string>;
  using Exchange = std::optional<std::int64_t>;
  using Row = std::string;
  static void convert(std::string_view column, std::optional<std::string>& out) {
    if (column.empty()) out.reset();
    else out.emplace(column);
  }
  static void convert(const std::optional<std::int64_t>& id, std::optional<std::string>& out) {
    if (id) out = std::to_string(*id);
    else out.reset();
  }
  // Text that is not decimal within the signed 64-bit range becomes none.
  static void convert(const std::optional<std::string>& id, std::optional<std::int64_t>& out);
};
// The signed-in user's id when the row was written ('' for none).
struct SignedInUser {
  using Row = std::string;
};
// The signed-in user's organisation when the row was written ('' for none).
struct OrgId {
  using Row = std::string;
};
// An id the store wrote as decimal text; a number in the exchange form, 0 when
// the text is not decimal within the signed 64-bit range.
struct DecimalId {
  using Exchange = std::int64_t;
  using Row = std::string;
  static void convert(std::string_view column, std::int64_t& out);
};

// Stands for any member's value in an aggregate's braces, never evaluated.
struct AnyField {
  template <class T>
  operator T() const;  // NOLINT(google-explicit-constructor)
};

// The number of members of an aggregate without bases: the most values its
// braces take. A form declared by hand checks its count against its list.
template <class T, class... Values>
consteval std::size_t aggregate_field_count() {
  if constexpr (requires { T{Values{}..., AnyField{}}; }) return aggregate_field_count<T, Values..., AnyField>();
  else return sizeof...(Values);
}

template <class>
inline constexpr bool is_optional_integer = false;
template <class T>
inline constexpr bool is_optional_integer<std::optional<T>> = std::is_integral_v<T>;

// Moves a value of one form into the field of another: by the kind's own rule
// where it has one for the two types, otherwise as it is, integers taking the
// target's width bit for bit (counts keep their low 32 bits; any value but 0
// sets a flag).
template <class Kind, class From, class To>
void convert(From&& from, To& to) {
  if constexpr (requires(From && f, To & t) { Kind::convert(std::forward<From>(f), t); }) {
    Kind::convert(std::forward<From>(from), to);
  } else if constexpr (std::is_integral_v<To>) {
    to = static_cast<To>(from);
  } else if constexpr (is_optional_integer<To>) {
    if (from) to = static_cast<typename To::value_type>(*from);
    else to.reset();
  } else {
    to = std::forward<From>(from);
  }
}

// Each record of one form as another, by `convert` (taking the record as an rvalue).
template <class To, class From, class Convert>
std::vector<To> convert_each(std::vector<From> from, Convert convert) {
  std::vector<To> out;
  out.reserve(from.size());
  for (auto& record : from) out.push_back(convert(std::move(record)));
  return out;
}

}  // namespace velkorin::field_kind
