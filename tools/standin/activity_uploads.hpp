#pragma once
// The bulk upload of desktop activity on the stand-in service: it keeps every
// session body it accepts and can refuse, delay or hang the uploads of chosen
// sessions, or every body above a size. Like a real service it keeps each
// interval id once, and keeps what it accepted across restarts (the service's
// KeptStore): an interval sent again (the client was stopped between
// the service's acceptance and its own mark) is answered as accepted, left
// out of the stored body and counted as a repeat. Tests script it directly;
// the program (the demo run, the end-to-end tests) through two routes of its own:
//
//   GET  /standin/desktop-activity          {"sessions": [every accepted body, in arrival order, without
//                                                         the intervals it already held],
//                                            "accepted_at": [when each was accepted, Unix milliseconds],
//                                            "repeated": [the ids of the intervals each body sent again]}
//   POST /standin/desktop-activity/script   {"session_id": "…" or "*", "status": 500, "body": "…",
//                                            "delay_ms": 0, "hang": false, "times": -1}
//                                           or {"max_body_bytes": N} (0: no limit) to refuse larger
//                                           bodies with 413
#include "standin/standin.hpp"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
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
  // Bodies longer than this are refused with 413; 0: any size.
  void limit_body(std::size_t bytes);

  // The accepted bodies in arrival order, each without the intervals already held.
  std::vector<nlohmann::json> accepted() const;
  // The ids of the intervals held, in arrival order (each once).
  std::vector<std::string> interval_ids() const;
  // The ids of intervals received again after they were held, once per repeat.
  std::vector<std::string> repeated_interval_ids() const;

private:
  void restore();
  Reply upload(const RecordedRequest& request);
  std::optional<UploadScript> take_script(const std::string& session_id);

  Service& service_;
  mutable std::mutex mutex_;
  std::map<std::string, UploadScript> scripts_;
  std::vector<nlohmann::json> accepted_;
  std::vector<std::int64_t> accepted_at_;           // Unix milliseconds, beside accepted_
  std::vector<std::vector<std::string>> repeated_;  // beside accepted_
  std::set<std::string> held_;                      // every interval id held
  std::size_t body_limit_ = 0;
};

}  // namespace velkorin::standin
