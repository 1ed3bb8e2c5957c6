#pragma once
// The totals of one logger session and the breaks inside it. Written only:
//
//   serialize_session_summary(s)   compact JSON, 27 keys in declaration order
//   serialize_break_session(b)     one break as a compact object
//   serialize_break_sessions(list) the JSON array kept in the break_sessions column
//   break_session_from_interval(i) the break entry for an interval whose type is "break"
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
