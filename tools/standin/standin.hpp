#pragma once
// The stand-in service: a small HTTP server on loopback that plays the
// organisation's service for tests and for the demo run. It serves the routes
// the desktop client calls, keeps a demo account, mints test tokens, records
// every request and can be scripted to fail (status, body, delay, hang).
//
// In a test:
//   standin::Service service;            // demo account, any free port
//   service.start();
//   env.set("API_BASE_URL", service.base_url());
//   service.script("GET", "/health", {.status = 503});
//   ... service.requests_to("/api/v1/auth/login/desktop") ...
//
// Later features add their routes with route().
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "standin/kept_store.hpp"

namespace velkorin::standin {

struct FormFile {
  std::string name{};
  std::string filename{};
  std::string content_type{};
  std::string content{};
};

struct RecordedRequest {
  std::string method{};
  std::string path{};
  std::string query{};  // raw query string without "?"
  std::string body{};
  std::vector<std::pair<std::string, std::string>> headers{};
  std::vector<FormFile> form{};  // the parts of a multipart/form-data body
  std::int64_t received_at = 0;  // Unix seconds

  // The first header of that name (case-insensitive), or empty.
  std::string header(std::string_view name) const;
  // The body parsed as JSON (discarded on parse errors).
  nlohmann::json json() const;
};

struct Reply {
  int status = 200;
  std::string body{};
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers{};

  static Reply json(int status, const nlohmann::json& body);
};

// A scripted behaviour for one method and path, applied before the route runs.
struct Script {
  std::optional<int> status{};  // answer with this status and body instead of the route
  std::string body{};
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};  // wait this long first
  bool hang = false;                   // accept the request and never answer (until stop)
  int times = -1;                      // how many requests it applies to; -1 until cleared
  // Applies only to requests whose form's "file" part is named this (the last
  // segment of a structured name counts); others are answered as usual. Empty: every request.
  std::string file_name{};
};

struct Account {
  std::string email{};
  std::string password{};
  nlohmann::json user{};  // the profile the sign-in reply carries under "user"
};

// The account the demo run and the tests sign in with.
Account demo_account();

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::chrono::seconds access_lifetime{3600};
  std::chrono::seconds refresh_lifetime{30 * 24 * 3600};
  bool with_demo_account = true;
  // A folder whose files are served at "/" ahead of the routes (the built
  // front end, for the page's tests); empty: none.
  std::string static_dir{};
  // Unix seconds used for the tokens' expiry claims (tests pin it).
  std::function<std::int64_t()> now{};
  // Where media uploads are written as files ("<id>-<name>"); empty: kept in
  // the recorded requests only.
  std::string media_dir{};
  // Where it keeps what it received and what the user saved, read back at
  // start (see KeptStore); empty: nothing outlives the service.
  std::string data_dir{};
};

// A three-part token whose payload holds the given claims (not signed: the
// desktop client reads claims only).
std::string make_token(const nlohmann::json& claims);
std::string make_token(std::string_view email, std::int64_t exp);

class Service {
public:
  using Handler = std::function<Reply(const RecordedRequest&)>;

  explicit Service(Options options = {});
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds and starts serving on a background thread; false when the port cannot be bound.
  bool start();
  // Releases hung requests and stops serving; safe to call twice.
  void stop();
  // Serves on the calling thread until stop() (the program's main loop).
  bool run();

  int port() const;
  std::string base_url() const;

  void add_account(Account account);
  void route(std::string method, std::string path, Handler handler);
  void script(std::string method, std::string path, Script script);
  void clear_scripts();

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  void clear_requests();

  // Issues a token pair for an account as the sign-in does (lets a test seed a session).
  nlohmann::json issue_tokens(const Account& account);

  // What this service keeps across restarts (its routes add their own sections).
  KeptStore& kept();
  // Unix seconds by the service's clock (Options::now when set).
  std::int64_t now() const;

  // How the console names an account's sign-in: its built-in password only
  // while that is still its password (a reset, also in an earlier run, replaces it).
  std::string sign_in_line(const Account& account) const;

  // For routes that delay or hang their answer: waits `delay` (forever when
  // none) unless the service stops first; false when it stopped.
  bool hold(std::optional<std::chrono::milliseconds> delay);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_{};
};

// POST /api/v1/media/upload (every Service has it): a multipart form whose
// "file" part is kept; 401 without a bearer token, 400 without a file.
void add_media_upload_route(Service& service, std::string media_dir);

}  // namespace velkorin::standin
