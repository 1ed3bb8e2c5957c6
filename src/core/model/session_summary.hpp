#pragma once
// The totals of one logger session and the breaks inside it. Written only:
//
//   serialize_session_summary(s)   compact JSON, 27 keys in declaration order
//   serialize_break_session(b)     one break as a compact object
//   serialize_break_sessions(list) the JSON array kept in the break_sessions column
//   break_session_from_interval(i) the break entry for an interval whose type is "break"
//
// Two summaries of a session. A session is summed up twice, by two builders
// that read the same intervals differently, because they answer different
// readers; making one follow the other would change the stored row, the
// page's result or the service's payload.
//
//   SessionSummary (here; logger/session_summary_builder) is the session's own
//   record: its row in session_summaries (first written with zero totals at the
//   start) and the result end_current_session gives the page. It is built when
//   the session ends (or when a session left unended is closed) from all of
//   the session's stored intervals and its closed breaks, so it knows the
//   session: start_time and end_time are when the session began and ended,
//   breaks are counted (break_sessions, total_break_time, from the break rows
//   and from intervals whose activity type is "break"), and a break interval
//   stays out of the work totals, the input counts, the averages and the top
//   lists (not out of the span, intervals_count or unusual_patterns_detected).
//   Productive, distracting and neutral time follow the classification's
//   activity type (any other type counts in none of them);
//   unusual_patterns_detected counts intervals with at least one pattern;
//   websites with an empty domain are left out.
//
//   SessionSummaryData (model/session_sync_payload; sync/session_summary) is
//   what the service receives with each bulk upload. It is built on the spot
//   from only the rows in that upload, which may be a slice of a session, so it
//   knows no session start or end and no breaks (the payload carries the break
//   rows in a list of their own): start_time and end_time are the span of the
//   rows sent (no longer than the session really ran, ending no later than it
//   did, so a correction of the wall clock stretches it no more than the
//   stored one), and every interval counts in every total and in the averages.
//   Productive, distracting and neutral time follow the productivity score
//   (>= 0.7, <= 0.3, the rest); unusual_patterns_detected counts the patterns
//   themselves; an empty domain is ranked like any other. It also carries the
//   signed-in user's id (the stored one takes its first interval's),
//   organisation, e-mail and UTC offset, and signed numbers.
//
// Both take an interval's span from model/interval_span.hpp and rank with
// logger/ranked_totals.hpp, the top ten each.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/write.hpp"
#include "core/model/activity_interval.hpp"

namespace velkorin {

struct BreakSession {
  std::string break_type;
  std::uint64_t start_time = 0;
  std::uint64_t end_time = 0;
  std::uint64_t duration = 0;
  std::optional<std::string> reason;

  bool operator==(const BreakSession&) const = default;
};

struct SessionSummary {
  std::string session_id;
  std::optional<std::string> user_id;
  std::string device_id;
  std::string device_name;
  std::uint64_t start_time = 0;
  std::optional<std::uint64_t> end_time;  // none while the session runs
  std::uint64_t total_duration = 0;
  std::uint64_t active_time = 0;
  std::uint64_t idle_time = 0;
  std::uint64_t productive_time = 0;
  std::uint64_t distracting_time = 0;
  std::uint64_t neutral_time = 0;
  std::uint64_t total_break_time = 0;
  std::vector<BreakSession> break_sessions;
  std::uint64_t total_keystrokes = 0;
  std::uint64_t total_mouse_clicks = 0;
  std::uint64_t total_mouse_moves = 0;
  std::uint64_t total_window_switches = 0;
  double average_focus_score = 0.0;
  double average_productivity_score = 0.0;
  std::uint32_t intervals_count = 0;
  std::vector<std::pair<std::string, std::uint64_t>> top_applications;  // at most 10, with active seconds
  std::vector<std::pair<std::string, std::uint64_t>> top_websites;
  std::uint32_t unusual_patterns_detected = 0;
  bool synced_to_server = false;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;

  bool operator==(const SessionSummary&) const = default;
};

void write_value(json::Writer& w, const BreakSession& b);
void write_value(json::Writer& w, const SessionSummary& s);

std::string serialize_break_session(const BreakSession& b);
std::string serialize_break_sessions(const std::vector<BreakSession>& list);
std::string serialize_session_summary(const SessionSummary& s);

// The break taken in a break interval: its category names the break ("Unknown"
// when empty), its notes give the reason.
BreakSession break_session_from_interval(const ActivityInterval& interval);

}  // namespace velkorin
