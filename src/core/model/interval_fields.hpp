#pragma once
// The one list of an interval's fields. Its three forms are declared from it,
// and its JSON writers and reader, the converters between the forms, the row
// decoders and the insert are written over it, so a new column is a line here
// and a column in the schema:
//
//   ActivityInterval      the record
//   ActivityIntervalData  its exchange form: what the page hands in, what the sync uploads
//   ActivityIntervalRow   a row of activity_intervals as read back
//
// The list is in the row's column order, which is also the key order of the
// record's JSON and of the exchange form's. X(name, kind, forms):
//   kind   how the value is held in each form (the structs below)
//   forms  Shared   the record, the exchange form and the row
//          Stored   the record and the row: the store's bookkeeping, never exchanged
//          RowOnly  the row alone: written by the store, not part of the record
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#define VELKORIN_INTERVAL_FIELDS(X)                                                    \
  X(id, Text, Shared)                                                                  \
  X(session_id, Text, Shared)                                                          \
  X(user_id, UserId, Shared)                                                           \
  X(org_id, OrgId, RowOnly)                                                            \
  X(device_id, Text, Shared)                                                           \
  X(timestamp, Seconds, Shared)                                                        \
  X(local_timestamp, Text, Shared) /* RFC 3339, local time */                          \
  X(utc_timestamp, Text, Shared)   /* RFC 3339, UTC */                                 \
  X(timezone, Text, Shared)        /* the UTC offset as text */                        \
  X(application_name, Text, Shared)                                                    \
  X(window_title, Text, Shared)                                                        \
  X(page_title, OptionalText, Shared)                                                  \
  X(url, OptionalText, Shared)                                                         \
  X(domain, OptionalText, Shared)                                                      \
  X(url_path, OptionalText, Shared)                                                    \
  X(activity_type, Text, Shared) /* "productive", "neutral", "distracting"; "break" */ \
  X(category, Text, Shared)                                                            \
  X(interval_duration, Seconds, Shared)                                                \
  X(active_duration, Seconds, Shared)                                                  \
  X(idle_duration, Seconds, Shared)                                                    \
  X(keystrokes, Count, Shared)                                                         \
  X(mouse_clicks, Count, Shared)                                                       \
  X(mouse_moves, Count, Shared)                                                        \
  X(window_switches, Count, Shared)                                                    \
  X(focus_score, Score, Shared)                                                        \
  X(productivity_score, Score, Shared)                                                 \
  X(distraction_level, Score, Shared)                                                  \
  X(project_id, OptionalNumber, Shared)                                                \
  X(project_name, OptionalText, Shared)                                                \
  X(task_id, OptionalNumber, Shared)                                                   \
  X(task_name, OptionalText, Shared)                                                   \
  X(screenshot_path, OptionalText, Shared)                                             \
  X(unusual_patterns, List, Shared)                                                    \
  X(tags, List, Shared)                                                                \
  X(notes, OptionalText, Shared)                                                       \
  X(synced_to_server, Flag, Stored)                                                    \
  X(sync_attempts, Count, Stored)                                                      \
  X(last_sync_attempt, OptionalNumber, Stored) /* Unix seconds */                      \
  X(created_at, Seconds, Stored)                                                       \
  X(updated_at, Seconds, Stored)

// VELKORIN_INTERVAL_IN_RECORD(forms, code...) is the code when the record holds
// the field and nothing otherwise; likewise for the exchange form, and for the
// fields of the row alone.
#define VELKORIN_INTERVAL_IN_RECORD(forms, ...) VELKORIN_INTERVAL_IN_RECORD_##forms(__VA_ARGS__)
#define VELKORIN_INTERVAL_IN_RECORD_Shared(...) __VA_ARGS__
#define VELKORIN_INTERVAL_IN_RECORD_Stored(...) __VA_ARGS__
#define VELKORIN_INTERVAL_IN_RECORD_RowOnly(...)
#define VELKORIN_INTERVAL_IN_EXCHANGE(forms, ...) VELKORIN_INTERVAL_IN_EXCHANGE_##forms(__VA_ARGS__)
#define VELKORIN_INTERVAL_IN_EXCHANGE_Shared(...) __VA_ARGS__
#define VELKORIN_INTERVAL_IN_EXCHANGE_Stored(...)
#define VELKORIN_INTERVAL_IN_EXCHANGE_RowOnly(...)
#define VELKORIN_INTERVAL_ROW_ONLY(forms, ...) VELKORIN_INTERVAL_ROW_ONLY_##forms(__VA_ARGS__)
#define VELKORIN_INTERVAL_ROW_ONLY_Shared(...)
#define VELKORIN_INTERVAL_ROW_ONLY_Stored(...)
#define VELKORIN_INTERVAL_ROW_ONLY_RowOnly(...) __VA_ARGS__

// The members of each form, in list order.
#define VELKORIN_INTERVAL_RECORD_MEMBER(name, kind, forms) \
  VELKORIN_INTERVAL_IN_RECORD(forms, ::velkorin::interval_kind::kind::Record name{};)
#define VELKORIN_INTERVAL_EXCHANGE_MEMBER(name, kind, forms) \
  VELKORIN_INTERVAL_IN_EXCHANGE(forms, ::velkorin::interval_kind::kind::Exchange name{};)
#define VELKORIN_INTERVAL_ROW_MEMBER(name, kind, forms) ::velkorin::interval_kind::kind::Row name{};

namespace velkorin::interval_kind {

// Integers in the row and the exchange form are signed 64-bit, as SQLite and
// the service hold them.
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
// Events counted in the interval.
struct Count {
  using Record = std::uint32_t;
  using Exchange = std::int64_t;
  using Row = std::int64_t;
};
struct Score {
  using Record = double;
  using Exchange = double;
  using Row = double;
};
// A project's or task's id, or a time, that may be absent.
struct OptionalNumber {
  using Record = std::optional<std::uint64_t>;
  using Exchange = std::optional<std::int64_t>;
  using Row = std::optional<std::int64_t>;
};
// 0 or 1 in the row.
struct Flag {
  using Record = bool;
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
// The signed-in user's organisation when the row was written ('' for none).
struct OrgId {
  using Row = std::string;
};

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

}  // namespace velkorin::interval_kind
