#include "standin/activity_uploads.hpp"

namespace velkorin::standin {

ActivityUploads::ActivityUploads(Service& service) : service_(service) {
  restore();
  service.route("POST", kDesktopActivityPath, [this](const RecordedRequest& r) { return upload(r); });
  service.route("GET", "/standin/desktop-activity", [this](const RecordedRequest&) {
    std::lock_guard lock(mutex_);
    return Reply::json(200, {{"sessions", accepted_}, {"accepted_at", accepted_at_}, {"repeated", repeated_}});
  });
  service.route("POST", "/standin/desktop-activity/script", [this](const RecordedRequest& r) {
    const auto body = r.json();
    if (body.is_object() && body.contains("max_body_bytes") && body["max_body_bytes"].is_number_unsigned()) {
      limit_body(body["max_body_bytes"].get<std::size_t>());
      return Reply::json(200, {{"success", true}});
    }
    if (!body.is_object() || !body.contains("session_id") || !body["session_id"].is_string())
      return Reply::json(400, {{"message", "session_id is required"}});
    UploadScript s;
    s.status = body.value("status", 0);
    s.body = body.value("body", std::string());
    s.delay = std::chrono::milliseconds(body.value("delay_ms", 0));
    s.hang = body.value("hang", false);
    s.times = body.value("times", -1);
    script(body["session_id"].get<std::string>(), std::move(s));
    return Reply::json(200, {{"success", true}});
  });
}

// What an earlier run accepted, as it kept it: each body with the moment it
// was accepted and the intervals it repeated.
void ActivityUploads::restore() {
  const auto kept = service_.kept().section("uploads");
  if (!kept.is_array()) return;
  for (const auto& entry : kept) {
    if (!entry.is_object() || !entry.contains("body") || !entry["body"].is_object()) continue;
    const auto& body = entry["body"];
    if (body.contains("intervals") && body["intervals"].is_array())
      for (const auto& interval : body["intervals"])
        if (interval.is_object() && interval.contains("id") && interval["id"].is_string())
          held_.insert(interval["id"].get<std::string>());
    accepted_.push_back(body);
    accepted_at_.push_back(entry.value("accepted_at", std::int64_t{0}));
    std::vector<std::string> repeated;
    if (entry.contains("repeated") && entry["repeated"].is_array())
      for (const auto& id : entry["repeated"])
        if (id.is_string()) repeated.push_back(id.get<std::string>());
    repeated_.push_back(std::move(repeated));
  }
}

void ActivityUploads::script(std::string session_id, UploadScript script) {
  std::lock_guard lock(mutex_);
  scripts_[std::move(session_id)] = std::move(script);
}

void ActivityUploads::clear_scripts() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
}

void ActivityUploads::limit_body(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  body_limit_ = bytes;
}

std::vector<std::string> ActivityUploads::repeated_interval_ids() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  for (const auto& list : repeated_) ids.insert(ids.end(), list.begin(), list.end());
  return ids;
}

std::vector<nlohmann::json> ActivityUploads::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::vector<std::string> ActivityUploads::interval_ids() const {
  std::vector<std::string> ids;
  for (const auto& body : accepted())
    for (const auto& interval : body["intervals"]) ids.push_back(interval.value("id", std::string()));
  return ids;
}

std::optional<UploadScript> ActivityUploads::take_script(const std::string& session_id) {
  std::lock_guard lock(mutex_);
  auto it = scripts_.find(session_id);
  if (it == scripts_.end()) it = scripts_.find("*");
  if (it == scripts_.end()) return std::nullopt;
  UploadScript s = it->second;
  if (it->second.times > 0 && --it->second.times == 0) scripts_.erase(it);
  return s;
}

Reply ActivityUploads::upload(const RecordedRequest& r) {
  const auto authorization = r.header("Authorization");
  if (!authorization.starts_with("Bearer ") || authorization.size() == 7)
    return Reply::json(401, {{"message", "Not authenticated"}});
  {
    std::lock_guard lock(mutex_);
    if (body_limit_ > 0 && r.body.size() > body_limit_)
      return Reply::json(413, {{"message", "Request body too large"}});
  }
  auto body = r.json();
  if (!body.is_object() || !body.contains("session_summary") || !body["session_summary"].is_object() ||
      !body["session_summary"].contains("session_id") || !body["session_summary"]["session_id"].is_string() ||
      !body.contains("intervals") || !body["intervals"].is_array())
    return Reply::json(400, {{"message", "a session payload is required"}});
  const auto session_id = body["session_summary"]["session_id"].get<std::string>();

  if (auto s = take_script(session_id)) {
    if (s->hang || s->delay.count() > 0) {
      if (!service_.hold(s->hang ? std::nullopt : std::optional(s->delay)))
        return Reply{.status = 503, .body = {}, .content_type = "application/json", .headers = {}};
    }
    if (s->status != 0)
      return Reply{.status = s->status, .body = s->body, .content_type = "application/json", .headers = {}};
  }
  const auto counts = nlohmann::json{{"session_id", session_id},
                                     {"intervals", body["intervals"].size()},
                                     {"browser_events", body.value("browser_events", nlohmann::json::array()).size()},
                                     {"breaks", body.value("breaks", nlohmann::json::array()).size()}};
  {
    std::lock_guard lock(mutex_);
    // Each interval is held once: one sent again is taken as done, not stored twice.
    std::vector<std::string> repeated;
    auto kept = nlohmann::json::array();
    for (auto& interval : body["intervals"]) {
      const bool named = interval.is_object() && interval.contains("id") && interval["id"].is_string();
      const auto id = named ? interval["id"].get<std::string>() : std::string();
      if (!id.empty() && !held_.insert(id).second) repeated.push_back(id);
      else kept.push_back(std::move(interval));
    }
    body["intervals"] = std::move(kept);
    const auto at =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    service_.kept().append("uploads", {{"body", body}, {"accepted_at", at}, {"repeated", repeated}});
    repeated_.push_back(std::move(repeated));
    accepted_.push_back(std::move(body));
    accepted_at_.push_back(at);
  }
  return Reply::json(201, {{"success", true}, {"data", counts}});
}

}  // namespace velkorin::standin
