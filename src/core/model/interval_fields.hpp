#pragma once
// The one list of an interval's fields (record_fields.hpp tells how a list is
// read). Its three forms are declared from it, and its JSON writers and reader,
// the converters between the forms, the row decoders and the insert are
// written over it, so a new column is a line here and a column in the schema:
//
//   ActivityInterval      the record
//   ActivityIntervalData  its exchange form: what the page hands in, what the sync uploads
//   ActivityIntervalRow   a row of activity_intervals as read back
//
// The list is in the row's column order, which is also the key order of the
// record's JSON and of the exchange form's.
#include "core/model/record_fields.hpp"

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
