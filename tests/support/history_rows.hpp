#pragma once
// SQL that fills the store with a long history in one statement per table, for
// the tests and benchmarks of the clean-ups that must not grow with it.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velkorin::testing {

// `count` rows per table for `user_id`, ids prefixed with `prefix`, every one
// marked synced (or not) and last written at `written`; intervals all carry a
// session.
struct HistoryRows {
  std::string_view prefix;
  std::string_view user_id;
  std::int64_t count = 0;
  bool synced = true;
  std::int64_t written = 0;
};

inline std::string history_rows_sql(const HistoryRows& h) {
  const std::string series =
      fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) ", h.count);
  const auto insert = [&](std::string_view sql) {
    return series + fmt::format(fmt::runtime(sql), h.prefix, h.user_id, h.synced ? 1 : 0, h.written);
  };
  return insert(
             "INSERT INTO activity_intervals (id, session_id, user_id, device_id, timestamp, local_timestamp, "
             "utc_timestamp, timezone, application_name, window_title, activity_type, category, "
             "interval_duration, active_duration, idle_duration, synced_to_server, created_at, updated_at) "
             "SELECT '{0}i' || i, '{0}s' || (i / 100), '{1}', 'dev', {3} - i, 't', 't', 'UTC', 'app', 'title', "
             "'app', 'neutral', 60, 60, 0, {2}, {3}, {3} FROM n;") +
         insert(
             "INSERT INTO browser_events (id, session_id, user_id, timestamp, event_type, url, domain, "
             "page_title, synced_to_server, created_at) "
             "SELECT '{0}e' || i, '{0}s' || (i / 100), '{1}', {3}, 'page_view', 'https://example.com/', "
             "'example.com', 'Example', {2}, {3} FROM n;") +
         insert(
             "INSERT INTO session_summaries (session_id, user_id, device_id, device_name, start_time, "
             "synced_to_server, created_at, updated_at) "
             "SELECT '{0}s' || i, '{1}', 'dev', 'Desk', {3}, {2}, {3}, {3} FROM n;");
}

}  // namespace velkorin::testing
