#pragma once
// The bulk upload of desktop activity on the stand-in service: it keeps every
// session body it accepts and can refuse, delay or hang the uploads of chosen
// sessions. Tests script it directly; the program (the demo run, the
// end-to-end tests) through two routes of its own:
//
//   GET  /standin/desktop-activity          {"sessions": [every accepted body, in arrival order],
//                                            "accepted_at": [when each was accepted, Unix milliseconds]}
//   POST /standin/desktop-activity/script   {"session_id": "…" or "*", "status": 500, "body": "…",
//                                            "delay_ms": 0, "hang": false, "times": -1}
#include "standin/standin.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::standin {

inline constexpr const char* kDesktopActivityPath = "/api/v1/logs/bulk-upload/desktop-activity";

struct UploadScript {
  int status = 0;  // answer this instead of accepting (0: accept)
  std::string body{};
  std::chrono::milliseconds delay{0};  // wait first
  bool hang = false;                   // never answer (until the service stops)
  int times = -1;                      // uploads it applies to; -1 until replaced
};

class ActivityUploads {
public:
  // Installs the routes on `service`, which must outlive this object's use.
  explicit ActivityUploads(Service& service);

  // For the session with that id, or "*" for any session without a script of its own.
  void script(std::string session_id, UploadScript script);
  void clear_scripts();

  // The accepted bodies in arrival order.
  std::vector<nlohmann::json> accepted() const;
  // The ids of every accepted interval, in arrival order (a duplicate shows twice).
  std::vector<std::string> interval_ids() const;

private:
  Reply upload(const RecordedRequest& request);
  std::optional<UploadScript> take_script(const std::string& session_id);

  Service& service_;
  mutable std::mutex mutex_;
  std::map<std::string, UploadScript> scripts_;
  std::vector<nlohmann::json> accepted_;
  std::vector<std::int64_t> accepted_at_;  // Unix milliseconds, beside accepted_
};

}  // namespace velkorin::standin
