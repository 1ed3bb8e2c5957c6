#pragma once
// The signed-in user's insight screens on the stand-in service, computed from
// rows: the intervals and breaks of the bulk uploads (dashboard and edit-time
// timeline) and the screenshots of the media uploads. Every screen and range
// sums the same rows, so a day's total is the same on each; the sample week
// goes through the same code as rows marked sample. Days are the user's
// calendar days (see UserZone); an interval across the user's midnight counts
// on each day for the part of it worked there.
#include "standin/standin.hpp"
#include "standin/user_zone.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::standin {

// One tracked interval as the screens read it.
struct TrackedStretch {
  std::int64_t start = 0;  // Unix seconds
  std::int64_t seconds = 0;
  std::int64_t active = 0;
  std::string project{};
  std::string task{};
  std::string source{};         // the website's domain, else the application
  std::string activity_type{};  // "productive", "neutral" or "distracting"
  double productivity = 0;      // 0 to 1
  double focus = 0;             // 0 to 1
  bool sample = false;
};

// One break the user took.
struct TakenBreak {
  std::int64_t start = 0;  // Unix seconds
  std::int64_t seconds = 0;
  std::string name{};
  bool sample = false;
};

// What the screens are computed from, each list in time order.
struct ActivityRows {
  std::vector<TrackedStretch> stretches;
  std::vector<TakenBreak> breaks;
};

// The intervals and breaks of `user_id` in the accepted upload bodies, each
// id once (a later upload of an id replaces the earlier), in time order.
ActivityRows activity_rows(const std::vector<nlohmann::json>& uploads, long user_id);

// The dashboard reply ({"data": …}) for the days from `first` to `last`; the
// trends by hour for a day, by day otherwise.
nlohmann::json tracked_dashboard(const ActivityRows& rows, const UserZone& zone, Day first, Day last, bool one_day);

// The timeline reply's "data": the activity logs (runs of one task and the
// breaks, with the gaps between them as untracked time) and, for one day, its
// time blocks. Logs of sample rows say "sample": true.
nlohmann::json tracked_timeline(const ActivityRows& rows, const UserZone& zone, Day first, Day last, bool one_day);

// A screenshot the service received through the media upload.
struct ReceivedScreenshot {
  std::int64_t id = 0;
  std::int64_t received_at = 0;  // Unix seconds
  std::string data_url{};        // the picture inline, as the page's image policy allows
  std::string application{};
  std::string window_title{};
};

// The screenshots the service keeps (see the media upload), oldest first.
std::vector<ReceivedScreenshot> received_screenshots(const KeptStore& kept);

// The screenshots list's entry for one received screenshot.
nlohmann::json screenshot_entry(const ReceivedScreenshot& shot, const std::string& employee_name);

std::string format_date(Day day);

}  // namespace velkorin::standin
