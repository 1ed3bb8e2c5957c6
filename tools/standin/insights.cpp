#include "standin/insights.hpp"

#include "standin/activity_uploads.hpp"
#include "standin/own_activity.hpp"
#include "standin/profile_routes.hpp"
#include "standin/received_recordings.hpp"
#include "standin/tracking_fixtures.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>

namespace velkorin::standin {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

std::optional<sys_days> parse_date(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
  const year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
}

// The value of one query parameter (dates and words only: no decoding needed).
std::string query_value(const std::string& query, const std::string& key) {
  std::istringstream in(query);
  std::string pair;
  while (std::getline(in, pair, '&'))
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
  return {};
}

nlohmann::json read_fixture(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

std::string substitute(const std::string& text, sys_days anchor) {
  static const std::regex placeholder(R"(\{(date|weekday):(-?\d+)\})");
  static constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string out;
  auto begin = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
    const auto& match = *it;
    out.append(begin, match[0].first);
    const auto day = anchor - days{std::stoi(match[2].str())};
    out += match[1] == "date" ? format_date(day) : weekdays[std::chrono::weekday{day}.c_encoding()];
    begin = match[0].second;
  }
  out.append(begin, text.cend());
  return out;
}

// Fills the placeholders of a sample: {date:N} and {weekday:N} of the day N
// days before `anchor`, {unix:N:HH:MM} the moment that day's clock reads HH:MM,
// {day:N} that date as a number (the Unix time of its midnight in UTC).
nlohmann::json dated_at(const nlohmann::json& value, sys_days anchor, const UserZone& zone) {
  static const std::regex unix_placeholder(R"(\{unix:(-?\d+):(\d{2}):(\d{2})\})");
  static const std::regex day_placeholder(R"(\{day:(-?\d+)\})");
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::smatch m;
    if (std::regex_match(text, m, unix_placeholder)) {
      const auto day = anchor - days{std::stoi(m[1].str())};
      return zone.start_of(day) + std::stoi(m[2].str()) * 3600 + std::stoi(m[3].str()) * 60;
    }
    if (std::regex_match(text, m, day_placeholder)) return UserZone{}.start_of(anchor - days{std::stoi(m[1].str())});
    return substitute(text, anchor);
  }
  if (value.is_array() || value.is_object()) {
    auto out = value;
    for (auto& child : out) child = dated_at(child, anchor, zone);
    return out;
  }
  return value;
}

// A small picture of a desktop window naming the application, as an image the page may show inline.
std::string screenshot_image(const std::string& app, const std::string& title, int index) {
  static constexpr std::array<const char*, 5> colours{"#1e3a8a", "#065f46", "#7c2d12", "#581c87", "#1f2937"};
  auto escape = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '<') out += "%26lt;";
      else if (c == '&') out += "%26amp;";
      else if (c == '#') out += "%23";
      else if (c == '"') out += "'";
      else if (c == '%') out += "%25";
      else out += c;
    }
    return out;
  };
  std::string colour = colours[static_cast<size_t>(index) % colours.size()];
  colour.replace(0, 1, "%23");
  return "data:image/svg+xml;charset=utf-8,<svg xmlns='http://www.w3.org/2000/svg' width='640' height='360'>"
         "<rect width='640' height='360' fill='" +
         colour +
         "'/><rect x='20' y='20' width='600' height='320' rx='8' fill='white'/>"
         "<rect x='20' y='20' width='600' height='36' rx='8' fill='%23e5e7eb'/>"
         "<text x='36' y='44' font-family='sans-serif' font-size='16' fill='%23111827'>" +
         escape(app) +
         "</text>"
         "<text x='40' y='100' font-family='sans-serif' font-size='22' fill='%23374151'>" +
         escape(title) +
         "</text>"
         "<rect x='40' y='130' width='420' height='12' rx='6' fill='%23d1d5db'/><rect x='40' y='156' width='360' "
         "height='12' rx='6' fill='%23d1d5db'/>"
         "<rect x='40' y='182' width='480' height='12' rx='6' fill='%23d1d5db'/></svg>";
}

struct InsightState {
  Service* service = nullptr;
  const ActivityUploads* uploads = nullptr;  // none: the sample alone
  long user_id = 0;
  std::string email;
  std::string employee_name;
  nlohmann::json projects;     // the user's projects as the edit-time picker lists them
  nlohmann::json sample_week;  // upload bodies' rows, dated from the sample's last day
  nlohmann::json requests;
  nlohmann::json media;
  std::string video;
  std::mutex mutex;
  nlohmann::json filed = nlohmann::json::array();  // requests sent through the forms, newest first, kept
  long next_id = 10000;
};

constexpr int kSampleDays = 7;

// Every route's one source: the user's own rows, and the sample week for the
// seven days up to the day before the first upload (up to today before any).
struct Sources {
  UserZone zone;  // the days' zone: the user's
  ActivityRows rows;
  sys_days sample_last;
};

Sources sources(const InsightState& state) {
  Sources out;
  out.zone = UserZone::from_saved(profile_timezone(state.service->kept(), state.email));
  std::optional<sys_days> first_day;
  if (state.uploads) {
    out.rows = activity_rows(state.uploads->accepted(), state.user_id);
    const auto earliest = [&](sys_days day) {
      if (!first_day || day < *first_day) first_day = day;
    };
    if (!out.rows.stretches.empty()) earliest(out.zone.day_of(out.rows.stretches.front().start));
    if (!out.rows.breaks.empty()) earliest(out.zone.day_of(out.rows.breaks.front().start));
    if (const auto shots = state.service->kept().section("screenshots"); shots.is_array())
      for (const auto& shot : shots)
        if (shot.is_object() && shot.contains("received_at") && shot["received_at"].is_number_integer())
          earliest(out.zone.day_of(shot["received_at"].get<std::int64_t>()));
  }
  out.sample_last = first_day ? *first_day - days{1} : out.zone.day_of(state.service->now());
  auto sample = activity_rows({dated_at(state.sample_week, out.sample_last, out.zone)}, state.user_id);
  for (auto& s : sample.stretches) s.sample = true;
  for (auto& b : sample.breaks) b.sample = true;
  out.rows.stretches.insert(out.rows.stretches.begin(), sample.stretches.begin(), sample.stretches.end());
  out.rows.breaks.insert(out.rows.breaks.begin(), sample.breaks.begin(), sample.breaks.end());
  return out;
}

// Says which days of the range are the sample's: "sample": true and their
// dates in "sampleDays", none when the range holds no sample day.
nlohmann::json marked(nlohmann::json reply, const Sources& from, sys_days first, sys_days last) {
  auto sample_days = nlohmann::json::array();
  for (auto day = std::max(first, from.sample_last - days{kSampleDays - 1}); day <= std::min(last, from.sample_last);
       day += days{1})
    sample_days.push_back(format_date(day));
  if (!sample_days.empty()) {
    reply["sample"] = true;
    reply["sampleDays"] = sample_days;
  }
  return reply;
}

Reply dashboard(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto start = parse_date(query_value(r.query, "startDate"));
  const auto end = parse_date(query_value(r.query, "endDate"));
  if (!start || !end || *start > *end) return Reply::json(400, {{"message", "startDate and endDate are required"}});
  const auto from = sources(state);
  return Reply::json(200,
                     marked(tracked_dashboard(from.rows, from.zone, *start, *end, range == "day"), from, *start, *end));
}

Reply timeline(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto first = parse_date(query_value(r.query, range == "day" ? "date" : "startDate"));
  const auto last = parse_date(query_value(r.query, range == "day" ? "date" : "endDate"));
  if (!first || !last || *first > *last) return Reply::json(400, {{"message", "a date or a date range is required"}});
  const auto from = sources(state);
  return Reply::json(200, marked({{"success", true},
                                  {"assignedProjects", state.projects},
                                  {"data", tracked_timeline(from.rows, from.zone, *first, *last, range == "day")}},
                                 from, *first, *last));
}

// The user's own requests, newest first, ahead of the sample's (marked, dated in the sample week).
nlohmann::json request_list(InsightState& state) {
  const auto from = sources(state);
  auto list = dated_at(state.requests, from.sample_last, from.zone);
  for (const auto* key : {"activeRequests", "pastRequests"})
    for (auto& request : list[key]) request["sample"] = true;
  std::lock_guard lock(state.mutex);
  for (auto it = state.filed.rbegin(); it != state.filed.rend(); ++it)
    list["activeRequests"].insert(list["activeRequests"].begin(), *it);
  return list;
}

bool is_number(const nlohmann::json& body, const char* key) { return body.contains(key) && body[key].is_number(); }

Reply file_request(InsightState& state, const RecordedRequest& r, long user_id) {
  const auto body = r.json();
  if (!body.is_object() || !body.contains("requestType") || !body["requestType"].is_string() ||
      !is_number(body, "requestedForDate") || !is_number(body, "requestedForHours"))
    return Reply::json(400, {{"message", "requestType, requestedForDate and requestedForHours are required"}});
  const auto type = body["requestType"].get<std::string>();
  if (type != "manual" && type != "leave" && type != "half_day" && type != "sick_leave")
    return Reply::json(400, {{"message", "Unknown request type"}});
  if (body.contains("remark") && (!body["remark"].is_string() || body["remark"].get<std::string>().size() > 250))
    return Reply::json(400, {{"message", "Remarks cannot exceed 250 characters"}});
  if (type == "manual" || type == "half_day") {
    if (!is_number(body, "startTime") || !is_number(body, "endTime") ||
        body["startTime"].get<double>() >= body["endTime"].get<double>())
      return Reply::json(400, {{"message", "startTime must be before endTime"}});
  }
  const auto all = request_list(state);
  std::lock_guard lock(state.mutex);
  if (type != "manual")
    for (const auto* list : {"activeRequests", "pastRequests"})
      for (const auto& existing : all[list])
        if (existing.value("requestType", "") != "manual" && existing.contains("requestedForDate") &&
            existing["requestedForDate"] == body["requestedForDate"])
          return Reply::json(400, {{"message", "Leave on this date already exists"}});
  auto filed = body;
  filed["id"] = state.next_id++;
  filed["employeeId"] = user_id;
  filed["approvalStatus"] = "pending";
  filed["requestedOn"] = state.service->now();
  state.filed.insert(state.filed.begin(), filed);
  state.service->kept().put("requests", state.filed);
  return Reply::json(201, {{"message", "Request created successfully"}, {"data", filed}});
}

std::string origin_of(const RecordedRequest& r) {
  const auto host = r.header("Host");
  return host.empty() ? std::string{} : "http://" + host;
}

// The tracking screen's projects (archived ones left out) in the edit-time picker's shape.
nlohmann::json assigned_projects() {
  auto projects = nlohmann::json::array();
  const auto fixture = nlohmann::json::parse(fixtures::projects);
  for (const auto& project : fixture["projects"]) {
    if (project.value("isArchived", false)) continue;
    auto tasks = nlohmann::json::array();
    for (const auto& task : project["tasks"]) tasks.push_back({{"taskName", task["taskName"]}, {"taskId", task["id"]}});
    projects.push_back({{"projectName", project["projectName"]}, {"projectId", project["id"]}, {"tasks", tasks}});
  }
  return projects;
}

// The tracking screen's projects with each task's time spent grown by what
// the user's own uploads tracked on it (whole minutes, as the list counts).
nlohmann::json projects_with_time_spent(const Sources& from) {
  std::map<std::pair<std::string, std::string>, std::int64_t> tracked;
  for (const auto& s : from.rows.stretches)
    if (!s.sample) tracked[{s.project, s.task}] += s.seconds;
  auto reply = nlohmann::json::parse(fixtures::projects);
  for (auto& project : reply["projects"])
    for (auto& task : project["tasks"]) {
      const auto it = tracked.find({project.value("projectName", ""), task.value("taskName", "")});
      if (it == tracked.end()) continue;
      const auto seconds = task.value("timeSpent", std::int64_t{0}) * 60 + it->second;
      task["timeSpent"] = seconds / 60;
    }
  return reply;
}

// The sample media, dated in the sample week and marked as such.
nlohmann::json sample_media(const nlohmann::json& items, const Sources& from) {
  auto out = dated_at(items, from.sample_last, from.zone);
  for (auto& item : out) item["sample"] = true;
  return out;
}

}  // namespace

bool add_insight_routes(Service& service, long user_id, const std::filesystem::path& fixtures,
                        const ActivityUploads* uploads) {
  auto state = std::make_shared<InsightState>();
  state->service = &service;
  state->uploads = uploads;
  state->user_id = user_id;
  state->email = demo_account().email;
  state->employee_name = demo_account().user.value("fullName", "");
  state->projects = assigned_projects();
  state->sample_week = read_fixture(fixtures / "sample_week.json");
  state->requests = read_fixture(fixtures / "requests.json");
  state->media = read_fixture(fixtures / "media.json");
  {
    std::ifstream in(fixtures / "recording.webm", std::ios::binary | std::ios::ate);
    state->video.resize(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(state->video.data(), static_cast<std::streamsize>(state->video.size()));
  }
  for (const auto* fixture : {&state->sample_week, &state->requests, &state->media})
    if (!fixture->is_object()) return false;
  if (state->video.empty()) return false;
  if (auto kept = service.kept().section("requests"); kept.is_array()) {
    state->filed = std::move(kept);
    for (const auto& request : state->filed)
      if (request.contains("id") && request["id"].is_number_integer())
        state->next_id = std::max(state->next_id, request["id"].get<long>() + 1);
  }

  const auto api = std::string("/api/v1");
  const auto id = std::to_string(user_id);
  service.route("GET", api + "/logs/dashboard/" + id,
                [state](const RecordedRequest& r) { return dashboard(*state, r); });
  service.route("GET", api + "/logs/timeline/" + id, [state](const RecordedRequest& r) { return timeline(*state, r); });
  service.route("GET", api + "/organisation/projects/currentUser", [state](const RecordedRequest& r) {
    if (!r.header("Authorization").starts_with("Bearer ")) return Reply::json(401, {{"message", "Not authenticated"}});
    return Reply::json(200, projects_with_time_spent(sources(*state)));
  });
  service.route("GET", api + "/organisation/requests-approvals/current-user",
                [state](const RecordedRequest&) { return Reply::json(200, request_list(*state)); });
  service.route("POST", api + "/organisation/requests-approvals",
                [state, user_id](const RecordedRequest& r) { return file_request(*state, r, user_id); });
  service.route("GET", api + "/media/my/screenshots", [state](const RecordedRequest&) {
    const auto from = sources(*state);
    const auto received =
        state->uploads ? received_screenshots(state->service->kept()) : std::vector<ReceivedScreenshot>{};
    auto shots = nlohmann::json::array();
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      shots.push_back(screenshot_entry(*it, state->employee_name));
    int i = 0;
    for (auto shot : sample_media(state->media["screenshots"], from)) {
      const auto& meta = shot["metadata"];
      shot["url"] = screenshot_image(meta.value("appName", ""), meta.value("windowTitle", ""), i++);
      shots.push_back(shot);
    }
    return Reply::json(200, {{"success", true}, {"data", {{"screenshots", shots}}}});
  });
  service.route("GET", api + "/media/my/recordings", [state](const RecordedRequest& r) {
    auto recordings = nlohmann::json::array();
    const auto received = received_recordings(state->service->kept());
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      recordings.push_back(recording_entry(*it, origin_of(r), state->employee_name));
    for (auto recording : sample_media(state->media["recordings"], sources(*state))) {
      recording["url"] = origin_of(r) + "/media/files/recording.webm";
      recordings.push_back(recording);
    }
    return Reply::json(200, {{"success", true}, {"data", {{"recordings", recordings}}}});
  });
  service.route("GET", std::string(kPlayablePath), [state](const RecordedRequest& r) {
    std::int64_t number = 0;
    if (r.query.starts_with("n=")) std::from_chars(r.query.data() + 2, r.query.data() + r.query.size(), number);
    const auto mp4 = playable_recording(state->service->kept(), number);
    if (!mp4) return Reply::json(404, {{"message", "Not found"}});
    return Reply{.status = 200, .body = *mp4, .content_type = "video/mp4", .headers = {}};
  });
  service.route("GET", "/media/files/recording.webm", [state](const RecordedRequest&) {
    return Reply{.status = 200, .body = state->video, .content_type = "video/webm", .headers = {}};
  });
  return true;
}

}  // namespace velkorin::standin
