#include "standin/insights.hpp"

#include "standin/activity_uploads.hpp"
#include "standin/own_activity.hpp"
#include "standin/tracking_fixtures.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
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

sys_days today() { return std::chrono::floor<days>(std::chrono::system_clock::now()); }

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

nlohmann::json dated_at(const nlohmann::json& value, sys_days anchor) {
  static const std::regex unix_placeholder(R"(\{unix:(-?\d+):(\d{2}):(\d{2})\})");
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    std::smatch m;
    if (std::regex_match(text, m, unix_placeholder)) {
      const auto day = anchor - days{std::stoi(m[1].str())};
      return std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() +
             std::stoi(m[2].str()) * 3600 + std::stoi(m[3].str()) * 60;
    }
    return substitute(text, anchor);
  }
  if (value.is_array() || value.is_object()) {
    auto out = value;
    for (auto& child : out) child = dated_at(child, anchor);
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
  const Service* service = nullptr;
  const ActivityUploads* uploads = nullptr;  // none: the fixtures alone
  long user_id = 0;
  std::string employee_name;
  nlohmann::json projects;  // the user's projects as the edit-time picker lists them
  nlohmann::json dashboard;
  nlohmann::json timeline;
  nlohmann::json requests;
  nlohmann::json media;
  std::string video;
  std::mutex mutex;
  nlohmann::json filed = nlohmann::json::array();  // requests sent through the forms, already dated
  long next_id = 10000;
};

Reply trends_for_days(nlohmann::json data, const nlohmann::json& week_trends, sys_days from, sys_days to) {
  for (const auto* key : {"totalHoursTracked", "productivityTracking"}) {
    const auto& pattern = week_trends[key];
    auto points = nlohmann::json::array();
    int i = 0;
    for (auto day = from; day <= to && i < 366; day += days{1}, ++i) {
      auto point = pattern.empty() ? nlohmann::json::object() : pattern[static_cast<size_t>(i) % pattern.size()];
      point.erase("day");
      point["date"] = format_date(day);
      points.push_back(point);
    }
    data["trends"][key] = points;
  }
  return Reply::json(200, {{"success", true}, {"data", data}});
}

// What the user sent so far, and the first day of it (none before anything arrived).
struct OwnActivity {
  std::vector<TrackedStretch> stretches;
  std::vector<ReceivedScreenshot> screenshots;
  std::optional<sys_days> first_day;
};

OwnActivity own_activity(const InsightState& state) {
  OwnActivity own;
  if (!state.uploads) return own;
  own.stretches = tracked_stretches(state.uploads->accepted(), state.user_id);
  own.screenshots = received_screenshots(state.service->requests());
  if (!own.stretches.empty()) own.first_day = own.stretches.front().day();
  for (const auto& shot : own.screenshots)
    if (!own.first_day || day_of(shot.received_at) < *own.first_day) own.first_day = day_of(shot.received_at);
  return own;
}

// The ready-made fixtures answer only for days before the user's first upload,
// and say that they are sample data.
bool sample_days(const OwnActivity& own, sys_days last) { return !own.first_day || last < *own.first_day; }

Reply sample(Reply reply) {
  auto body = nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object()) body["sample"] = true;
  return Reply::json(reply.status, body);
}

Reply dashboard(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto start = parse_date(query_value(r.query, "startDate"));
  const auto end = parse_date(query_value(r.query, "endDate"));
  if (!start || !end || *start > *end) return Reply::json(400, {{"message", "startDate and endDate are required"}});
  if (const auto own = own_activity(state); !sample_days(own, *end))
    return Reply::json(200, tracked_dashboard(own.stretches, *start, *end, range == "day"));
  if (range == "day") return sample(Reply::json(200, dated_at(state.dashboard["day"], *end)));
  auto week = dated_at(state.dashboard["week"], *end);
  if (range == "week") return sample(Reply::json(200, week));
  const auto trends = week["data"]["trends"];
  return sample(trends_for_days(week["data"], trends, *start, *end));
}

Reply timeline(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto first = parse_date(query_value(r.query, range == "day" ? "date" : "startDate"));
  const auto last = parse_date(query_value(r.query, range == "day" ? "date" : "endDate"));
  if (!first || !last || *first > *last) return Reply::json(400, {{"message", "a date or a date range is required"}});
  if (const auto own = own_activity(state); !sample_days(own, *last))
    return Reply::json(200, {{"success", true},
                             {"assignedProjects", state.projects},
                             {"data", tracked_timeline(own.stretches, *first, *last, range == "day")}});
  auto reply = dated_at(state.timeline, *last);
  reply["sample"] = true;
  reply["assignedProjects"] = state.projects;
  auto& data = reply["data"];
  auto in_range = [&](const nlohmann::json& item) {
    const auto date = parse_date(item.value("date", ""));
    return date && *date >= *first && *date <= *last;
  };
  auto logs = nlohmann::json::array();
  for (const auto& log : data["activityLogs"])
    if (in_range(log)) logs.push_back(log);
  data["activityLogs"] = logs;
  if (range == "day") {
    auto blocks = nlohmann::json::array();
    for (const auto& block : data["timeline"])
      if (in_range(block)) blocks.push_back(block);
    data["timeline"] = blocks;
  } else {
    data.erase("timeline");
  }
  return Reply::json(200, reply);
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
  std::lock_guard lock(state.mutex);
  const auto all = [&] {
    auto list = dated_at(state.requests, today());
    for (const auto& f : state.filed) list["activeRequests"].push_back(f);
    return list;
  }();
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
  filed["requestedOn"] =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  state.filed.insert(state.filed.begin(), filed);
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

// The sample media of the days before the first upload, marked as such.
nlohmann::json sample_media(const nlohmann::json& items, const OwnActivity& own) {
  auto out = nlohmann::json::array();
  for (auto item : dated_at(items, today())) {
    const auto& captured = item["metadata"]["captureTime"];
    if (own.first_day && (!captured.is_number() || day_of(captured.get<std::int64_t>()) >= *own.first_day)) continue;
    item["sample"] = true;
    out.push_back(item);
  }
  return out;
}

}  // namespace

bool add_insight_routes(Service& service, long user_id, const std::filesystem::path& fixtures,
                        const ActivityUploads* uploads) {
  auto state = std::make_shared<InsightState>();
  state->service = &service;
  state->uploads = uploads;
  state->user_id = user_id;
  state->employee_name = demo_account().user.value("fullName", "");
  state->projects = assigned_projects();
  state->dashboard = read_fixture(fixtures / "dashboard.json");
  state->timeline = read_fixture(fixtures / "timeline.json");
  state->requests = read_fixture(fixtures / "requests.json");
  state->media = read_fixture(fixtures / "media.json");
  {
    std::ifstream in(fixtures / "recording.webm", std::ios::binary | std::ios::ate);
    state->video.resize(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(state->video.data(), static_cast<std::streamsize>(state->video.size()));
  }
  for (const auto* fixture : {&state->dashboard, &state->timeline, &state->requests, &state->media})
    if (!fixture->is_object()) return false;
  if (state->video.empty()) return false;

  const auto api = std::string("/api/v1");
  const auto id = std::to_string(user_id);
  service.route("GET", api + "/logs/dashboard/" + id,
                [state](const RecordedRequest& r) { return dashboard(*state, r); });
  service.route("GET", api + "/logs/timeline/" + id, [state](const RecordedRequest& r) { return timeline(*state, r); });
  service.route("GET", api + "/organisation/requests-approvals/current-user", [state](const RecordedRequest&) {
    std::lock_guard lock(state->mutex);
    auto list = dated_at(state->requests, today());
    for (auto it = state->filed.rbegin(); it != state->filed.rend(); ++it)
      list["activeRequests"].insert(list["activeRequests"].begin(), *it);
    return Reply::json(200, list);
  });
  service.route("POST", api + "/organisation/requests-approvals",
                [state, user_id](const RecordedRequest& r) { return file_request(*state, r, user_id); });
  service.route("GET", api + "/media/my/screenshots", [state](const RecordedRequest&) {
    const auto own = own_activity(*state);
    auto shots = nlohmann::json::array();
    for (auto it = own.screenshots.rbegin(); it != own.screenshots.rend(); ++it)
      shots.push_back(screenshot_entry(*it, state->employee_name));
    int i = 0;
    for (auto shot : sample_media(state->media["screenshots"], own)) {
      const auto& meta = shot["metadata"];
      shot["url"] = screenshot_image(meta.value("appName", ""), meta.value("windowTitle", ""), i++);
      shots.push_back(shot);
    }
    return Reply::json(200, {{"success", true}, {"data", {{"screenshots", shots}}}});
  });
  service.route("GET", api + "/media/my/recordings", [state](const RecordedRequest& r) {
    auto recordings = sample_media(state->media["recordings"], own_activity(*state));
    for (auto& recording : recordings) recording["url"] = origin_of(r) + "/media/files/recording.webm";
    return Reply::json(200, {{"success", true}, {"data", {{"recordings", recordings}}}});
  });
  service.route("GET", "/media/files/recording.webm", [state](const RecordedRequest&) {
    return Reply{.status = 200, .body = state->video, .content_type = "video/webm", .headers = {}};
  });
  return true;
}

}  // namespace velkorin::standin
