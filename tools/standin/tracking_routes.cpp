#include "standin/tracking_routes.hpp"

#include "standin/tracking_fixtures.hpp"

namespace velkorin::standin {
namespace {

bool has_bearer(const RecordedRequest& r) {
  const auto value = r.header("Authorization");
  return value.size() > 7 && value.starts_with("Bearer ");
}

Service::Handler fixture(std::string_view body) {
  const auto parsed = nlohmann::json::parse(body);
  return [parsed](const RecordedRequest& r) {
    if (!has_bearer(r)) return Reply::json(401, {{"message", "Not authenticated"}});
    return Reply::json(200, parsed);
  };
}

}  // namespace

void add_tracking_routes(Service& service) {
  service.route("GET", "/api/v1/organisation/breaks/currentUser", fixture(fixtures::breaks));
  // The updater's manifest: no release newer than any version.
  service.route("GET", "/releases/latest.json", [](const RecordedRequest&) {
    return Reply::json(200, {{"version", "0.0.0"}, {"notes", ""}, {"platforms", nlohmann::json::object()}});
  });
  service.route("POST", "/api/v1/logs/attendance/heartbeat", [](const RecordedRequest& r) {
    if (!has_bearer(r)) return Reply::json(401, {{"message", "Not authenticated"}});
    const auto body = r.json();
    if (!body.is_object() || !body.contains("trackedSeconds") || !body["trackedSeconds"].is_number())
      return Reply::json(400, {{"message", "trackedSeconds is required"}});
    return Reply::json(200, {{"status", "ok"}});
  });
}

}  // namespace velkorin::standin
