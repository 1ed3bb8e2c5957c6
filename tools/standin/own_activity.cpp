#include "standin/own_activity.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace velkorin::standin {
namespace {

using std::chrono::days;

// A pause shorter than this between two intervals of one task is not a gap:
// the logger's minutes never line up to the second.
constexpr std::int64_t kJoinSeconds = 90;

// "HH:MM" on the user's wall clock.
std::string clock_text(std::int64_t unix_seconds, const UserZone& zone) {
  const auto in_day = zone.wall_seconds(unix_seconds);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60));
  return text;
}

// The instant in UTC ("2026-03-02T09:00:00Z").
std::string iso_text(std::int64_t unix_seconds) {
  const UserZone utc;
  const auto in_day = utc.wall_seconds(unix_seconds);
  char text[16];
  std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", static_cast<int>(in_day / 3600),
                static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
  return format_date(utc.day_of(unix_seconds)) + text;
}

std::string text_of(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::int64_t integer_of(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

double number_of(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

template <typename Row>
std::vector<Row> within(const std::vector<Row>& rows, const UserZone& zone, Day first, Day last) {
  std::vector<Row> out;
  for (const auto& row : rows)
    if (const auto day = zone.day_of(row.start); day >= first && day <= last) out.push_back(row);
  return out;
}

// The stretches with each one that runs past the user's midnight cut there,
// its active time shared by the seconds on each side: every second of work
// counts on the day it was worked.
std::vector<TrackedStretch> cut_at_midnights(const std::vector<TrackedStretch>& stretches, const UserZone& zone) {
  std::vector<TrackedStretch> out;
  for (auto rest : stretches) {
    for (;;) {
      const auto midnight = zone.start_of(zone.day_of(rest.start) + days{1});
      if (rest.start + rest.seconds <= midnight) break;
      auto before = rest;
      before.seconds = midnight - rest.start;
      before.active = rest.active * before.seconds / rest.seconds;
      out.push_back(before);
      rest.start = midnight;
      rest.seconds -= before.seconds;
      rest.active -= before.active;
    }
    out.push_back(std::move(rest));
  }
  return out;
}

double percent(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? static_cast<double>(part) * 100.0 / static_cast<double>(whole) : 0.0;
}

nlohmann::json top_list(const std::map<std::string, std::int64_t>& seconds_by_name) {
  std::vector<std::pair<std::string, std::int64_t>> sorted(seconds_by_name.begin(), seconds_by_name.end());
  std::ranges::sort(sorted, [](const auto& a, const auto& b) { return a.second > b.second; });
  std::int64_t whole = 0;
  for (const auto& [name, seconds] : sorted) whole += seconds;
  auto list = nlohmann::json::array();
  for (std::size_t i = 0; i < sorted.size() && i < 5; ++i)
    list.push_back(
        {{"name", sorted[i].first}, {"percentage", percent(sorted[i].second, whole)}, {"time", sorted[i].second}});
  return list;
}

// Consecutive intervals of one task, joined.
struct Run {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t seconds = 0;  // the sum of its intervals, so the logs add up to the dashboard's total
  std::string project{};
  std::string task{};
  bool sample = false;
  bool is_break = false;
};

// A break between two intervals of one task ends the run before it.
std::vector<Run> runs_of(const std::vector<TrackedStretch>& stretches, const std::vector<TakenBreak>& breaks,
                         const UserZone& zone) {
  const auto break_between = [&](std::int64_t from, std::int64_t to) {
    return std::ranges::any_of(breaks, [&](const TakenBreak& b) { return b.start >= from && b.start <= to; });
  };
  std::vector<Run> runs;
  for (const auto& s : stretches) {
    const auto end = s.start + s.seconds;
    if (!runs.empty() && runs.back().project == s.project && runs.back().task == s.task &&
        s.start - runs.back().end <= kJoinSeconds && zone.day_of(s.start) == zone.day_of(runs.back().start) &&
        !break_between(std::min(runs.back().end, s.start), s.start)) {
      runs.back().end = std::max(runs.back().end, end);
      runs.back().seconds += s.seconds;
      continue;
    }
    runs.push_back({.start = s.start,
                    .end = end,
                    .seconds = s.seconds,
                    .project = s.project,
                    .task = s.task,
                    .sample = s.sample,
                    .is_break = false});
  }
  return runs;
}

// The runs of work and the breaks between them, in time order.
std::vector<Run> entries_of(const ActivityRows& rows, const UserZone& zone) {
  auto entries = runs_of(rows.stretches, rows.breaks, zone);
  for (const auto& b : rows.breaks)
    entries.push_back({.start = b.start,
                       .end = b.start + b.seconds,
                       .seconds = b.seconds,
                       .project = "Break Time",
                       .task = b.name,
                       .sample = b.sample,
                       .is_break = true});
  std::ranges::stable_sort(entries, {}, &Run::start);
  return entries;
}

// Clock text in the 12-hour form the work-life lists use ("8:40 PM").
std::string twelve_hour_text(std::int64_t unix_seconds, const UserZone& zone) {
  const auto in_day = zone.wall_seconds(unix_seconds);
  const int hour = static_cast<int>(in_day / 3600), minute = static_cast<int>(in_day / 60 % 60);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? "AM" : "PM");
  return text;
}

// Work past the shift's length, past eight in the evening, or on a weekend,
// per day of the stretches (all inside the range asked for).
nlohmann::json work_life_balance(const std::vector<TrackedStretch>& stretches, const UserZone& zone) {
  constexpr std::int64_t kShiftSeconds = 8 * 3600;
  constexpr std::int64_t kLateFrom = 20 * 3600;
  std::map<Day, std::pair<std::int64_t, std::int64_t>> by_day;  // day -> (seconds, latest end)
  for (const auto& s : stretches) {
    auto& [seconds, latest] = by_day[zone.day_of(s.start)];
    seconds += s.seconds;
    latest = std::max(latest, s.start + s.seconds);
  }
  auto outside = nlohmann::json::array(), late = nlohmann::json::array(), weekends = nlohmann::json::array();
  for (const auto& [day, figures] : by_day) {
    const auto date = format_date(day);
    if (const auto over = figures.first - kShiftSeconds; over > 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%dh %02dm", static_cast<int>(over / 3600), static_cast<int>(over / 60 % 60));
      outside.push_back({{"date", date}, {"time", text}});
    }
    if (figures.second - zone.start_of(day) > kLateFrom)
      late.push_back({{"date", date}, {"time", twelve_hour_text(figures.second, zone)}});
    const std::chrono::weekday weekday{day};
    if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) weekends.push_back({{"date", date}});
  }
  return {{"workingOutsideShift", outside}, {"workingLateHours", late}, {"workingOnWeekends", weekends}};
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[(chunk >> 18) & 63];
    out += digits[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
  }
  return out;
}

}  // namespace

std::string format_date(Day day) {
  const std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

namespace {

bool of_user(const nlohmann::json& row, long user_id) {
  const auto user = row.find("user_id");
  return user == row.end() || !user->is_number() || user->get<std::int64_t>() == user_id;
}

// The rows under `key` of every upload that belong to the user, read by `read`:
// the last upload of an id wins (an upload may be sent again), oldest start first.
template <class Row, class Read>
std::vector<Row> rows_of_user(const std::vector<nlohmann::json>& uploads, std::string_view key, long user_id,
                              Read read) {
  std::map<std::string, Row> by_id;
  for (const auto& upload : uploads) {
    const auto rows = upload.find(key);
    if (rows == upload.end() || !rows->is_array()) continue;
    for (const auto& row : *rows)
      if (row.is_object() && of_user(row, user_id)) by_id[text_of(row, "id")] = read(row);
  }
  std::vector<Row> out;
  for (auto& [id, row] : by_id) out.push_back(std::move(row));
  std::ranges::sort(out, {}, &Row::start);
  return out;
}

TakenBreak taken_break(const nlohmann::json& row) {
  TakenBreak b;
  b.start = integer_of(row, "start_time");
  b.seconds = std::max<std::int64_t>(0, integer_of(row, "duration_seconds"));
  if (b.seconds == 0) b.seconds = std::max<std::int64_t>(0, integer_of(row, "end_time") - b.start);
  b.name = text_of(row, "break_type");
  if (b.name.empty()) b.name = "Break";
  return b;
}

TrackedStretch tracked_stretch(const nlohmann::json& interval) {
  TrackedStretch s;
  s.seconds = std::max<std::int64_t>(0, integer_of(interval, "interval_duration"));
  // A closed interval is stamped when it closed; the part-minute saved at a stop, when it began.
  const auto stamp = integer_of(interval, "timestamp");
  s.start = text_of(interval, "notes") == "partial_interval_on_stop" ? stamp : stamp - s.seconds;
  s.active = std::clamp<std::int64_t>(integer_of(interval, "active_duration"), 0, s.seconds);
  s.project = text_of(interval, "project_name");
  s.task = text_of(interval, "task_name");
  s.source = text_of(interval, "domain");
  if (s.source.empty()) s.source = text_of(interval, "application_name");
  if (s.source.empty()) s.source = "Unknown";
  s.activity_type = text_of(interval, "activity_type");
  s.productivity = number_of(interval, "productivity_score");
  s.focus = number_of(interval, "focus_score");
  return s;
}

}  // namespace

ActivityRows activity_rows(const std::vector<nlohmann::json>& uploads, long user_id) {
  return {.stretches = rows_of_user<TrackedStretch>(uploads, "intervals", user_id, tracked_stretch),
          .breaks = rows_of_user<TakenBreak>(uploads, "breaks", user_id, taken_break)};
}

nlohmann::json tracked_dashboard(const ActivityRows& rows, const UserZone& zone, Day first, Day last, bool one_day) {
  const auto stretches = within(cut_at_midnights(rows.stretches, zone), zone, first, last);
  std::int64_t break_seconds = 0;
  for (const auto& b : within(rows.breaks, zone, first, last)) break_seconds += b.seconds;
  std::int64_t total = 0, active = 0, productive = 0, unproductive = 0;
  double productivity = 0, focus = 0;
  std::map<std::string, std::int64_t> by_project, by_source, productive_sources, unproductive_sources, neutral_sources;
  for (const auto& s : stretches) {
    total += s.seconds;
    active += s.active;
    productivity += s.productivity * static_cast<double>(s.seconds);
    focus += s.focus * static_cast<double>(s.seconds);
    by_project[s.project.empty() ? "No project" : s.project] += s.seconds;
    by_source[s.source] += s.seconds;
    if (s.activity_type == "productive") {
      productive += s.seconds;
      productive_sources[s.source] += s.seconds;
    } else if (s.activity_type == "distracting") {
      unproductive += s.seconds;
      unproductive_sources[s.source] += s.seconds;
    } else {
      neutral_sources[s.source] += s.seconds;
    }
  }
  const auto neutral = total - productive - unproductive;
  const auto weighted = [&](double sum) { return total > 0 ? sum * 100.0 / static_cast<double>(total) : 0.0; };

  auto projects = nlohmann::json::array();
  std::vector<std::pair<std::string, std::int64_t>> sorted(by_project.begin(), by_project.end());
  std::ranges::sort(sorted, [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [name, seconds] : sorted) projects.push_back({{"projectName", name}, {"totalSeconds", seconds}});

  // Trends: by hour for one day, by day otherwise (at most a year of days).
  auto hours = nlohmann::json::array();
  auto productivity_points = nlohmann::json::array();
  static constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const auto add_point = [&](nlohmann::json key, std::int64_t from, std::int64_t to) {
    std::int64_t seconds = 0, good = 0, bad = 0;
    for (const auto& s : stretches) {
      if (s.start < from || s.start >= to) continue;
      seconds += s.seconds;
      if (s.activity_type == "productive") good += s.seconds;
      if (s.activity_type == "distracting") bad += s.seconds;
    }
    auto hour = key;
    hour["totalSeconds"] = seconds;
    hours.push_back(hour);
    key["productive"] = good;
    key["unproductive"] = bad;
    productivity_points.push_back(key);
  };
  if (one_day) {
    // Every hour of the day, 23 or 25 on the days the clocks change.
    const auto end = zone.start_of(first + days{1});
    for (auto from = zone.start_of(first); from < end; from += 3600)
      add_point({{"timeISO", iso_text(from)}}, from, std::min(from + 3600, end));
  } else {
    int n = 0;
    for (auto day = first; day <= last && n < 366; day += days{1}, ++n)
      add_point({{"date", format_date(day)}, {"day", weekdays[std::chrono::weekday{day}.c_encoding()]}},
                zone.start_of(day), zone.start_of(day + days{1}));
  }

  nlohmann::json data{
      {"overview",
       {{"overview",
         {{"totalTimeTracked", total},
          {"totalIdleMinutes", (total - active) / 60},
          {"totalIdleSeconds", total - active},
          {"totalBreakTime", break_seconds},
          {"totalUnproductiveWebsitesAndAppsTracked", unproductive_sources.size()},
          {"totalManuallyAddedTime", 0}}},
        {"projectContributed", projects}}},
      {"performance",
       {{"overview",
         {{"productivityScore", weighted(productivity)},
          {"focusScore", weighted(focus)},
          {"averageActivityPercentage", percent(active, total)},
          {"distractionScore", percent(unproductive, total)}}},
        {"workLifeBalance", work_life_balance(stretches, zone)}}},
      {"activitySummary",
       {{"productiveTime", {{"percentage", percent(productive, total)}, {"totalTimeTracked", productive}}},
        {"unproductiveTime", {{"percentage", percent(unproductive, total)}, {"totalTimeTracked", unproductive}}},
        {"manualTime", {{"percentage", 0}, {"time", 0}}},
        {"activityTime", {{"percentage", total > 0 ? 100 : 0}, {"totalTimeTracked", total}}},
        {"neutralTime", {{"percentage", percent(neutral, total)}, {"totalTimeTracked", neutral}}}}},
      {"websitesAndApplicationsSummary",
       {{"Top used Websites & Applications", top_list(by_source)},
        {"Top used Productive Websites & Applications", top_list(productive_sources)},
        {"Top used Unproductive Websites & Applications", top_list(unproductive_sources)},
        {"Top used Neutral Websites & Applications", top_list(neutral_sources)},
        {"Top used Unrated Websites & Applications", nlohmann::json::array()}}},
      {"trends", {{"totalHoursTracked", hours}, {"productivityTracking", productivity_points}}}};
  return {{"success", true}, {"data", data}};
}

nlohmann::json tracked_timeline(const ActivityRows& rows, const UserZone& zone, Day first, Day last, bool one_day) {
  const auto runs = entries_of({.stretches = within(cut_at_midnights(rows.stretches, zone), zone, first, last),
                                .breaks = within(rows.breaks, zone, first, last)},
                               zone);
  auto logs = nlohmann::json::array();
  auto blocks = nlohmann::json::array();
  const auto marked = [](nlohmann::json item, bool sample) {
    if (sample) item["sample"] = true;
    return item;
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& run = runs[i];
    // The stretch since the day's previous entry, open for a time adjustment.
    const auto previous_end = i > 0 ? runs[i - 1].end : 0;
    if (i > 0 && zone.day_of(runs[i - 1].start) == zone.day_of(run.start) && run.start - previous_end >= 60) {
      const auto from = previous_end;
      logs.push_back(marked({{"date", format_date(zone.day_of(from))},
                             {"start", clock_text(from, zone)},
                             {"end", clock_text(run.start, zone)},
                             {"startISO", iso_text(from)},
                             {"endISO", iso_text(run.start)},
                             {"session", run.start - from},
                             {"project", "Untracked Time"},
                             {"task", ""},
                             {"timeType", "untracked"},
                             {"editable", true}},
                            run.sample));
      blocks.push_back({{"date", format_date(zone.day_of(from))},
                        {"timeFrom", clock_text(from, zone)},
                        {"timeTo", clock_text(run.start, zone)},
                        {"timeFromISO", iso_text(from)},
                        {"timeToISO", iso_text(run.start)},
                        {"type", "Untracked Time"}});
    }
    nlohmann::json log{{"date", format_date(zone.day_of(run.start))},
                       {"start", clock_text(run.start, zone)},
                       {"end", clock_text(run.end, zone)},
                       {"startISO", iso_text(run.start)},
                       {"endISO", iso_text(run.end)},
                       {"session", run.seconds},
                       {"project", run.project},
                       {"task", run.task}};
    if (run.is_break) log["timeType"] = "break";
    logs.push_back(marked(std::move(log), run.sample));
    blocks.push_back({{"date", format_date(zone.day_of(run.start))},
                      {"timeFrom", clock_text(run.start, zone)},
                      {"timeTo", clock_text(run.end, zone)},
                      {"timeFromISO", iso_text(run.start)},
                      {"timeToISO", iso_text(run.end)},
                      {"type", run.is_break ? "Break Time" : "Computer Time"}});
  }
  nlohmann::json data{{"activityLogs", logs}};
  if (one_day) data["timeline"] = blocks;
  return data;
}

std::vector<ReceivedScreenshot> received_screenshots(const KeptStore& kept) {
  std::vector<ReceivedScreenshot> out;
  const auto list = kept.section("screenshots");
  if (!list.is_array()) return out;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    const auto content = kept.file(text_of(entry, "file"));
    if (!content || content->empty()) continue;
    ReceivedScreenshot shot;
    shot.id = static_cast<std::int64_t>(out.size()) + 1;
    shot.received_at = integer_of(entry, "received_at");
    shot.data_url = "data:" + text_of(entry, "content_type") + ";base64," + base64(*content);
    // "Screenshot - <application> - <window title>", as the program describes it.
    constexpr std::string_view prefix = "Screenshot - ";
    const auto description = text_of(entry, "description");
    if (description.starts_with(prefix)) {
      const auto rest = description.substr(prefix.size());
      const auto dash = rest.find(" - ");
      shot.application = rest.substr(0, dash);
      if (dash != std::string::npos) shot.window_title = rest.substr(dash + 3);
    }
    out.push_back(std::move(shot));
  }
  return out;
}

nlohmann::json screenshot_entry(const ReceivedScreenshot& shot, const std::string& employee_name) {
  return {{"id", shot.id},
          {"url", shot.data_url},
          {"metadata",
           {{"captureTime", shot.received_at},
            {"appName", shot.application.empty() ? "unknown" : shot.application},
            {"windowTitle", shot.window_title}}},
          {"employee", {{"employeeName", employee_name}}}};
}

}  // namespace velkorin::standin
