#pragma once
// A filled-in activity interval for tests and benchmarks: one editor minute
// with text, count, score, optional and list fields set. Header-only and free of
// GoogleTest so the benchmarks can use it too; a test sets again the fields
// it asserts on.
#include "core/model/activity_interval.hpp"

namespace velkorin::testing {

inline ActivityInterval sample_interval() {
  ActivityInterval i;
  i.id = "0b7c6f4e-1111-4222-8333-944445555666";
  i.session_id = "20260301_080000_0001_abcdef12";
  i.user_id = "42";
  i.device_id = "dev";
  i.timestamp = 1772352000;
  i.local_timestamp = "2026-03-01T09:00:00+01:00";
  i.utc_timestamp = "2026-03-01T08:00:00+00:00";
  i.timezone = "+01:00";
  i.application_name = "code";
  i.window_title = "main.cpp";
  i.url = "https://example.com/a";
  i.activity_type = "productive";
  i.category = "development";
  i.interval_duration = 60;
  i.active_duration = 50;
  i.idle_duration = 10;
  i.keystrokes = 120;
  i.mouse_clicks = 4;
  i.mouse_moves = 300;
  i.window_switches = 1;
  i.focus_score = 1.0;
  i.productivity_score = 0.75;
  i.distraction_level = 0.00001;
  i.project_id = 9;
  i.project_name = "P";
  i.unusual_patterns = {"unusually_high_clicks", "intensive_typing"};
  i.notes = "partial_interval_on_stop";
  i.sync_attempts = 2;
  i.created_at = 1772352001;
  i.updated_at = 1772352002;
  return i;
}

}  // namespace velkorin::testing
