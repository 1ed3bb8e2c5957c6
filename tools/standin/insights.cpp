#include "standin/insights.hpp"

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

std::string format_date(sys_days day) {
  const year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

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

Reply dashboard(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto start = parse_date(query_value(r.query, "startDate"));
  const auto end = parse_date(query_value(r.query, "endDate"));
  if (!start || !end || *start > *end) return Reply::json(400, {{"message", "startDate and endDate are required"}});
  if (range == "day") return Reply::json(200, dated_at(state.dashboard["day"], *end));
  auto week = dated_at(state.dashboard["week"], *end);
  if (range == "week") return Reply::json(200, week);
  const auto trends = week["data"]["trends"];
  return trends_for_days(week["data"], trends, *start, *end);
}

Reply timeline(const InsightState& state, const RecordedRequest& r) {
  const auto range = query_value(r.query, "range");
  const auto first = parse_date(query_value(r.query, range == "day" ? "date" : "startDate"));
  const auto last = parse_date(query_value(r.query, range == "day" ? "date" : "endDate"));
  if (!first || !last || *first > *last) return Reply::json(400, {{"message", "a date or a date range is required"}});
  auto reply = dated_at(state.timeline, *last);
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

}  // namespace

bool add_insight_routes(Service& service, long user_id, const std::filesystem::path& fixtures) {
  auto state = std::make_shared<InsightState>();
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
    auto shots = dated_at(state->media["screenshots"], today());
    int i = 0;
    for (auto& shot : shots) {
      const auto& meta = shot["metadata"];
      shot["url"] = screenshot_image(meta.value("appName", ""), meta.value("windowTitle", ""), i++);
    }
    return Reply::json(200, {{"success", true}, {"data", {{"screenshots", shots}}}});
  });
  service.route("GET", api + "/media/my/recordings", [state](const RecordedRequest& r) {
    auto recordings = dated_at(state->media["recordings"], today());
    for (auto& recording : recordings) recording["url"] = origin_of(r) + "/media/files/recording.webm";
    return Reply::json(200, {{"success", true}, {"data", {{"recordings", recordings}}}});
  });
  service.route("GET", "/media/files/recording.webm", [state](const RecordedRequest&) {
    return Reply{.status = 200, .body = state->video, .content_type = "video/webm", .headers = {}};
  });
  return true;
}

}  // namespace velkorin::standin
