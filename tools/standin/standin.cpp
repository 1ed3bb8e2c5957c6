#include "standin/standin.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>

namespace velkorin::standin {

namespace {

std::string base64url(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  if (bytes.size() - i == 1) {
    const auto n = static_cast<unsigned char>(bytes[i]) << 16;
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string random_hex(size_t bytes) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes; ++i) {
    const auto b = rng() & 0xFF;
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A six-digit one-time code.
std::string random_code() {
  static thread_local std::mt19937 rng{std::random_device{}()};
  return std::to_string(100000 + rng() % 900000);
}

constexpr std::int64_t kRecoverySeconds = 15 * 60;

std::string cookie_value(const std::string& cookies, std::string_view name) {
  size_t pos = 0;
  while (pos < cookies.size()) {
    auto end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string_view pair(cookies.data() + pos, end - pos);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    pos = end + 1;
  }
  return {};
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (iequals(key, name)) return value;
  return {};
}

nlohmann::json RecordedRequest::json() const { return nlohmann::json::parse(body, nullptr, false); }

Reply Reply::json(int status, const nlohmann::json& body) { return Reply{.status = status, .body = body.dump()}; }

Account demo_account() {
  return Account{
      .email = "demo@velkorin.example",
      .password = "demo-password",
      .user = {{"userId", 1001},
               {"employeeId", 2001},
               {"fullName", "Demo User"},
               {"email", "demo@velkorin.example"},
               {"userTimezone", "UTC"},
               {"accessLevel", "user"},
               {"organisation", "Demo Organisation"},
               {"organisationId", 3001},
               {"organisationSettings", {{"setupCompleted", true}, {"enableScreenRecording", false}}},
               {"videoRecordingSettings",
                {{"organizationEnabled", false},
                 {"employeeEnabled", false},
                 {"chunkSize", "FIVE_MIN"},
                 {"effectiveEnabled", false}}}},
  };
}

std::string make_token(const nlohmann::json& claims) {
  const nlohmann::json header = {{"alg", "none"}, {"typ", "JWT"}};
  return base64url(header.dump()) + "." + base64url(claims.dump()) + "." + base64url("standin");
}

std::string make_token(std::string_view email, std::int64_t exp) {
  return make_token(nlohmann::json{{"email", email}, {"exp", exp}, {"sub", std::string(email)}});
}

struct Service::Impl {
  explicit Impl(Options given) : options(std::move(given)), kept(options.data_dir) {}

  Options options;
  KeptStore kept;
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable released;
  bool stopping = false;
  std::vector<Account> accounts;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::map<std::pair<std::string, std::string>, Script> scripts;
  std::vector<RecordedRequest> recorded;
  std::map<std::string, std::pair<std::string, std::int64_t>> refresh_tokens;  // token -> (email, expiry)
  std::map<std::string, std::string> changed_passwords;                        // email -> password set by a reset
  std::map<std::string, std::pair<std::string, std::int64_t>> recovery_codes;  // email -> (code, expiry)

  // The sign-ins issued, passwords reset and codes sent by an earlier run.
  void restore() {
    using Pairs = std::map<std::string, std::pair<std::string, std::int64_t>>;
    const auto pairs = [](const nlohmann::json& section, Pairs& into) {
      if (!section.is_object()) return;
      for (const auto& [key, value] : section.items())
        if (value.is_array() && value.size() == 2 && value[0].is_string() && value[1].is_number_integer())
          into[key] = {value[0].get<std::string>(), value[1].get<std::int64_t>()};
    };
    pairs(kept.section("refresh_tokens"), refresh_tokens);
    pairs(kept.section("recovery_codes"), recovery_codes);
    if (const auto passwords = kept.section("passwords"); passwords.is_object())
      for (const auto& [email, password] : passwords.items())
        if (password.is_string()) changed_passwords[email] = password.get<std::string>();
  }

  // Caller holds the mutex.
  void keep_sign_ins() {
    auto tokens = nlohmann::json::object();
    for (const auto& [token, owner] : refresh_tokens)
      if (owner.second > now()) tokens[token] = {owner.first, owner.second};
    kept.put("refresh_tokens", tokens);
  }

  // Caller holds the mutex.
  void keep_recovery() {
    auto codes = nlohmann::json::object();
    for (const auto& [email, code] : recovery_codes) codes[email] = {code.first, code.second};
    kept.put("recovery_codes", codes);
    kept.put("passwords", changed_passwords);
  }

  // Caller holds the mutex.
  std::string password_of(const Account& account) const {
    const auto it = changed_passwords.find(account.email);
    return it == changed_passwords.end() ? account.password : it->second;
  }

  // Mounts the static folder, then binds. Port 0 asks the system for a free
  // port; the chosen one is kept in `port`.
  bool bind() {
    // Address reuse only: the library's default also shares the port with any
    // other server on it, so a second stand-in would start and split the requests.
    server.set_socket_options([](auto sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (!options.static_dir.empty() &&
        (!std::filesystem::is_directory(options.static_dir) || !server.set_mount_point("/", options.static_dir)))
      return false;
    if (options.port == 0) {
      port = server.bind_to_any_port(options.host);
      return port > 0;
    }
    if (!server.bind_to_port(options.host, options.port)) return false;
    port = options.port;
    return true;
  }

  std::int64_t now() const {
    if (options.now) return options.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // Caller holds the mutex.
  nlohmann::json issue(const Account& account) {
    const auto t = now();
    const auto access_exp = t + options.access_lifetime.count();
    const auto refresh_exp = t + options.refresh_lifetime.count();
    auto claims = nlohmann::json{{"email", account.email}, {"exp", access_exp}, {"iat", t}};
    if (account.user.contains("userId")) claims["sub"] = account.user["userId"];
    claims["jti"] = random_hex(8);
    const auto refresh = "rt-" + random_hex(16);
    refresh_tokens[refresh] = {account.email, refresh_exp};
    keep_sign_ins();
    return {{"accessToken", make_token(claims)},
            {"refreshToken", refresh},
            {"expiresIn", options.access_lifetime.count()},
            {"tokenExpiry", {{"accessToken", access_exp}, {"refreshToken", refresh_exp}}},
            {"user", user_of(account)}};
  }

  // The account's user record with the time zone its user saved in the profile
  // (kept by the profile routes), as the organisation's service answers it.
  nlohmann::json user_of(const Account& account) const {
    auto user = account.user;
    const auto saved = kept.section("profiles");
    if (user.is_object() && saved.is_object() && saved.contains(account.email) && saved[account.email].is_object()) {
      const auto& own = saved[account.email];
      if (own.contains("timezone") && own["timezone"].is_string()) user["userTimezone"] = own["timezone"];
    }
    return user;
  }

  // Caller holds the mutex.
  const Account* find(std::string_view email) const {
    for (const auto& a : accounts)
      if (a.email == email) return &a;
    return nullptr;
  }

  void install_routes() {
    routes[{"GET", "/health"}] = [](const RecordedRequest&) { return Reply::json(200, {{"status", "ok"}}); };
    routes[{"POST", "/api/v1/auth/login/desktop"}] = [this](const RecordedRequest& r) {
      const auto body = r.json();
      if (!body.is_object() || !body.contains("email") || !body["email"].is_string() || !body.contains("password") ||
          !body["password"].is_string())
        return Reply::json(400, {{"message", "email and password are required"}});
      std::lock_guard lock(mutex);
      const auto* account = find(body["email"].get<std::string>());
      if (!account || password_of(*account) != body["password"].get<std::string>())
        return Reply::json(401, {{"message", "Invalid credentials"}});
      return Reply::json(200, issue(*account));
    };
    routes[{"POST", "/api/v1/auth/refresh/desktop"}] = [this](const RecordedRequest& r) {
      const auto body = r.json();
      if (!body.is_object() || !body.contains("refreshToken") || !body["refreshToken"].is_string())
        return Reply::json(400, {{"message", "refreshToken is required"}});
      std::lock_guard lock(mutex);
      return refresh_with(body["refreshToken"].get<std::string>());
    };
    // Password recovery: the code goes to the stand-in's own output, as a mail
    // service would send it to the account's address.
    routes[{"POST", "/api/v1/auth/forgot-password"}] = [this](const RecordedRequest& r) {
      const auto body = r.json();
      if (!body.is_object() || !body.contains("email") || !body["email"].is_string())
        return Reply::json(400, {{"message", "email is required"}});
      const auto email = body["email"].get<std::string>();
      std::lock_guard lock(mutex);
      if (!find(email)) return Reply::json(404, {{"message", "No account with this email"}});
      const auto code = random_code();
      recovery_codes[email] = {code, now() + kRecoverySeconds};
      keep_recovery();
      std::printf("✉️ Password reset code for %s: %s\n", email.c_str(), code.c_str());
      std::fflush(stdout);
      return Reply::json(200, {{"message", "OTP sent to your email"}});
    };
    routes[{"POST", "/api/v1/auth/reset-password"}] = [this](const RecordedRequest& r) {
      const auto body = r.json();
      if (!body.is_object() || !body.contains("email") || !body["email"].is_string() || !body.contains("otp") ||
          !body["otp"].is_string() || !body.contains("newPassword") || !body["newPassword"].is_string() ||
          body["newPassword"].get<std::string>().empty())
        return Reply::json(400, {{"message", "email, otp and newPassword are required"}});
      const auto email = body["email"].get<std::string>();
      std::lock_guard lock(mutex);
      const auto it = recovery_codes.find(email);
      if (!find(email) || it == recovery_codes.end() || it->second.second <= now() ||
          it->second.first != body["otp"].get<std::string>())
        return Reply::json(400, {{"message", "Invalid or expired OTP"}});
      recovery_codes.erase(it);
      changed_passwords[email] = body["newPassword"].get<std::string>();
      keep_recovery();
      std::printf("🔑 The password of %s was changed by a reset\n", email.c_str());
      std::fflush(stdout);
      return Reply::json(200, {{"message", "Password reset successfully"}});
    };
    // The sync service's refresh sends no credentials of its own; a session
    // cookie named refreshToken is what a browser-style client would carry.
    routes[{"POST", "/api/v1/auth/refresh"}] = [this](const RecordedRequest& r) {
      const auto token = cookie_value(r.header("Cookie"), "refreshToken");
      std::lock_guard lock(mutex);
      if (token.empty()) return Reply::json(401, {{"message", "Not authenticated"}});
      auto reply = refresh_with(token);
      if (reply.status != 200) return reply;
      auto body = nlohmann::json::parse(reply.body);
      return Reply::json(200, {{"accessToken", body["accessToken"]}});
    };
  }

  // Caller holds the mutex. Refresh tokens are single use: each refresh rotates them.
  Reply refresh_with(const std::string& token) {
    auto it = refresh_tokens.find(token);
    if (it == refresh_tokens.end() || it->second.second <= now())
      return Reply::json(401, {{"message", "Invalid or expired refresh token"}});
    const auto email = it->second.first;
    refresh_tokens.erase(it);
    keep_sign_ins();
    const auto* account = find(email);
    if (!account) return Reply::json(401, {{"message", "Unknown account"}});
    return Reply::json(200, issue(*account));
  }

  static bool applies(const Script& script, const RecordedRequest& r) {
    if (script.file_name.empty()) return true;
    for (const auto& part : r.form) {
      if (part.name != "file") continue;
      const std::string_view name = part.filename;
      const auto slash = name.rfind('/');
      if (name == script.file_name || (slash != std::string_view::npos && name.substr(slash + 1) == script.file_name))
        return true;
    }
    return false;
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r{.method = req.method,
                      .path = req.path,
                      .query = {},
                      .body = req.body,
                      .headers = {},
                      .form = {},
                      .received_at = now()};
    if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    for (const auto& [k, f] : req.files) r.form.push_back({f.name, f.filename, f.content_type, f.content});

    // A HEAD request is answered like the GET of the same path, as web servers do.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    std::optional<Script> script;
    Handler handler;
    {
      std::unique_lock lock(mutex);
      recorded.push_back(r);
      if (auto it = scripts.find({method, req.path}); it != scripts.end() && applies(it->second, r)) {
        script = it->second;
        if (it->second.times > 0 && --it->second.times == 0) scripts.erase(it);
      }
      if (auto it = routes.find({method, req.path}); it != routes.end()) handler = it->second;
      if (script && (script->delay.count() > 0 || script->hang)) {
        const auto until = script->hang ? std::chrono::steady_clock::time_point::max()
                                        : std::chrono::steady_clock::now() + script->delay;
        released.wait_until(lock, until, [&] { return stopping; });
        if (script->hang || stopping) {
          res.status = 503;
          return;
        }
      }
    }

    // The front end's tests call from a page of another origin: answer the
    // browser's preflight and allow the caller's origin on every reply.
    const auto origin = r.header("Origin");
    if (!origin.empty()) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Access-Control-Allow-Credentials", "true");
      res.set_header("Vary", "Origin");
    }
    if (req.method == "OPTIONS" && !handler && !(script && script->status)) {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", r.header("Access-Control-Request-Headers").empty()
                                                         ? "Content-Type, Authorization"
                                                         : r.header("Access-Control-Request-Headers"));
      res.set_header("Access-Control-Max-Age", "600");
      return;
    }

    Reply reply;
    if (script && script->status) {
      reply = Reply{.status = *script->status, .body = script->body, .content_type = script->content_type};
    } else if (handler) {
      reply = handler(r);
    } else {
      reply = Reply::json(404, {{"message", "Not found"}});
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.content_type.c_str());
  }
};

Service::Service(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
  impl_->restore();
  if (impl_->options.with_demo_account) impl_->accounts.push_back(demo_account());
  impl_->install_routes();
  add_media_upload_route(*this, impl_->options.media_dir);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  impl_->server.Put(".*", handler);
  impl_->server.Patch(".*", handler);
  impl_->server.Delete(".*", handler);
  impl_->server.Options(".*", handler);
}

Service::~Service() { stop(); }

bool Service::start() {
  if (!impl_->bind()) return false;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

bool Service::run() {
  if (!impl_->bind()) return false;
  return impl_->server.listen_after_bind();
}

void Service::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->released.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

KeptStore& Service::kept() { return impl_->kept; }

std::int64_t Service::now() const { return impl_->now(); }

int Service::port() const { return impl_->port; }

std::string Service::sign_in_line(const Account& account) const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->password_of(account) == account.password) return account.email + " (password: " + account.password + ")";
  return account.email + " (its password was changed by a password reset)";
}

std::string Service::base_url() const { return "http://" + impl_->options.host + ":" + std::to_string(impl_->port); }

void Service::add_account(Account account) {
  std::lock_guard lock(impl_->mutex);
  std::erase_if(impl_->accounts, [&](const Account& a) { return a.email == account.email; });
  impl_->accounts.push_back(std::move(account));
}

void Service::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void Service::script(std::string method, std::string path, Script script) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts[{std::move(method), std::move(path)}] = std::move(script);
}

void Service::clear_scripts() {
  std::lock_guard lock(impl_->mutex);
  impl_->scripts.clear();
}

std::vector<RecordedRequest> Service::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

std::vector<RecordedRequest> Service::requests_to(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<RecordedRequest> out;
  for (const auto& r : impl_->recorded)
    if (r.path == path) out.push_back(r);
  return out;
}

void Service::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->recorded.clear();
}

bool Service::hold(std::optional<std::chrono::milliseconds> delay) {
  std::unique_lock lock(impl_->mutex);
  const auto until = delay ? std::chrono::steady_clock::now() + *delay : std::chrono::steady_clock::time_point::max();
  impl_->released.wait_until(lock, until, [&] { return impl_->stopping; });
  return !impl_->stopping;
}

nlohmann::json Service::issue_tokens(const Account& account) {
  std::lock_guard lock(impl_->mutex);
  return impl_->issue(account);
}

}  // namespace velkorin::standin
