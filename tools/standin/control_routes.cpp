#include "standin/control_routes.hpp"

namespace velkorin::standin {

void add_control_routes(Service& service) {
  service.route("POST", "/standin/script", [&service](const RecordedRequest& r) {
    const auto body = r.json();
    if (!body.is_object() || !body.contains("method") || !body["method"].is_string() || !body.contains("path") ||
        !body["path"].is_string())
      return Reply::json(400, {{"message", "method and path are required"}});
    Script s;
    if (body.contains("status") && body["status"].is_number_integer()) s.status = body["status"].get<int>();
    s.body = body.value("body", std::string());
    s.delay = std::chrono::milliseconds(body.value("delay_ms", 0));
    s.hang = body.value("hang", false);
    s.times = body.value("times", -1);
    s.file_name = body.value("file", std::string());
    service.script(body["method"].get<std::string>(), body["path"].get<std::string>(), std::move(s));
    return Reply::json(200, {{"success", true}});
  });
  service.route("GET", "/standin/requests", [&service](const RecordedRequest&) {
    auto requests = nlohmann::json::array();
    for (const auto& request : service.requests()) {
      std::string file;
      for (const auto& part : request.form)
        if (part.name == "file") file = part.filename;
      requests.push_back({{"method", request.method}, {"path", request.path}, {"file", file}});
    }
    return Reply::json(200, {{"requests", requests}});
  });
}

}  // namespace velkorin::standin
