#include "core/bridge/tcp_endpoint.hpp"
#include "core/base/log.hpp"
#include "core/base/utf8.hpp"

#include "core/bridge/http_lines.hpp"
#include "core/bridge/log_text.hpp"
#include "core/platform/files.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fmt/std.h>

namespace velkorin::bridge {

struct TcpEndpoint::Shared {
  Shared(AppState& app, LineHandler serve, EndpointConfig settings)
      : state(app),
        handler(std::move(serve)),
        config(std::move(settings)),
        log(app.clock, config.log_lines_per_second, config.log_burst),
        wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Shared() {
    if (wake >= 0) ::close(wake);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  AppState& state;
  LineHandler handler;
  EndpointConfig config;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  // The open connections by number; the thread serving one removes it
  // before it closes the socket, so a socket found here is still ours.
  struct Open {
    int fd;
    std::string label;
    Clock::SteadyTime last_message;
    bool making_way = false;  // shut down for a newer connection, its thread ending
  };
  std::map<std::uint64_t, Open> connections;
  std::uint64_t next_id = 0;
  LogBudget log;
  // Written by stop(), so a waiting accept ends at once instead of polling
  // the flag; -1 when none could be made (the accept then notices at its next wake).
  int wake;

  bool stopping() const { return stop || state.shutdown_requested; }
  void heard_from(std::uint64_t id) {
    std::lock_guard lock(mutex);
    if (auto it = connections.find(id); it != connections.end()) it->second.last_message = state.clock.steady_now();
  }
};

namespace {

std::string error_text(int err) { return std::system_category().message(err); }

std::string label_of(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip)) return "unknown";
  return fmt::format("{}:{}", ip, ntohs(a.sin_port));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Sends the whole reply; a peer that does not read it within the socket's
// send time-out fails it (EAGAIN), as does one shut down to make way.
bool send_all(int fd, std::string_view data, std::string& error) {
  while (!data.empty()) {
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno == EAGAIN || errno == EWOULDBLOCK ? "the peer does not read its replies" : error_text(errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

struct Connection {
  std::uint64_t id;
  int fd;
  std::string label;
  Conversation conversation;
  bool greeted = false;  // its first message was a JSON object
};

// One received line: checked, handed over, answered, logged in one line.
// False ends the connection.
bool serve_line(TcpEndpoint::Shared& shared, Connection& c, std::string_view raw) {
  auto& log = shared.log;
  if (!is_valid_utf8(raw)) {
    log.err("❌ Bridge {}: closed, a line is not UTF-8\n", c.label);
    return false;
  }
  const auto line = trimmed(raw);
  if (line.empty()) return true;
  // A browser's request, whatever page made it: nothing of it may run.
  if (looks_like_http(line)) {
    log.err("❌ Bridge {}: closed, an HTTP request is no bridge message: {}\n", c.label, log_excerpt(line));
    return false;
  }
  if (!c.greeted && !line.starts_with('{')) {
    log.err("❌ Bridge {}: closed, the first line is not a JSON object: {}\n", c.label, log_excerpt(line));
    return false;
  }
  auto reply = shared.handler(line, c.conversation);
  if (!reply) {
    // The reader's error quotes what it read last, which can be most of the line.
    const auto why = log_excerpt(reply.error());
    if (!c.greeted) {
      log.err("❌ Bridge {}: closed, the first line is not JSON ({}): {}\n", c.label, why, log_excerpt(line));
      return false;
    }
    log.err("❌ Bridge {}: not JSON ({}): {}\n", c.label, why, log_excerpt(line));
    return true;
  }
  c.greeted = true;
  shared.heard_from(c.id);
  log.err("📨 Bridge {}: {} → {}{}{}\n", c.label, log_excerpt(line), log_excerpt(reply->text),
          reply->note.empty() ? "" : " · ", log_excerpt(reply->note));
  reply->text.push_back('\n');
  if (std::string error; !send_all(c.fd, reply->text, error)) {
    log.err("❌ Bridge {}: closed, the reply could not be sent: {}\n", c.label, error);
    return false;
  }
  return true;
}

// True when the connection has had no message for the idle time-out.
bool idle_too_long(TcpEndpoint::Shared& shared, std::uint64_t id) {
  std::lock_guard lock(shared.mutex);
  const auto it = shared.connections.find(id);
  return it == shared.connections.end() ||
         shared.state.clock.steady_now() - it->second.last_message >= shared.config.idle_timeout;
}

void handle_tcp_connection(TcpEndpoint::Shared& shared, Connection& c) {
  auto& log = shared.log;
  const auto send_timeout = std::chrono::duration_cast<std::chrono::microseconds>(shared.config.send_timeout);
  const timeval limit{static_cast<time_t>(send_timeout.count() / 1'000'000),
                      static_cast<suseconds_t>(send_timeout.count() % 1'000'000)};
  if (::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
    log.err("❌ Bridge {}: closed, no send time-out: {}\n", c.label, error_text(errno));
    return;
  }
  std::string buffer;
  char chunk[8192];
  for (;;) {
    pollfd p{c.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(shared.config.read_timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {  // read time-out: an unfinished line is dropped
      if (shared.stopping()) return;
      if (idle_too_long(shared, c.id)) {
        log.err("🔌 Bridge {}: closed, no message for {} s\n", c.label,
                std::chrono::duration_cast<std::chrono::seconds>(shared.config.idle_timeout).count());
        return;
      }
      buffer.clear();
      continue;
    }
    const auto n = ready < 0 ? -1 : ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      log.err("❌ Bridge {}: read error: {}\n", c.label, error_text(errno));
      return;
    }
    if (n == 0) {  // the peer closed its side; a last line without a line feed still counts
      if (!buffer.empty() && !serve_line(shared, c, buffer)) return;
      log.err("🔌 Bridge {}: connection closed\n", c.label);
      return;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    bool too_long = false;
    for (auto end = buffer.find('\n'); end != buffer.npos; end = buffer.find('\n', start)) {
      if ((too_long = end - start > shared.config.max_line)) break;
      if (!serve_line(shared, c, std::string_view(buffer).substr(start, end - start))) return;
      start = end + 1;
    }
    buffer.erase(0, start);
    if (too_long || buffer.size() > shared.config.max_line) {
      log.err("❌ Bridge {}: closed, a line is longer than {} bytes\n", c.label, shared.config.max_line);
      return;
    }
  }
}

void tcp_connection_thread(std::shared_ptr<TcpEndpoint::Shared> shared, std::uint64_t id, int fd, std::string label) {
  Connection c{id, fd, std::move(label), {}};
  handle_tcp_connection(*shared, c);
  std::lock_guard lock(shared->mutex);
  shared->connections.erase(id);
  ::close(fd);
  shared->ended.notify_all();
}

// Room for one more connection: at the cap, the one longest without a
// message is shut down (its thread then ends) to make way. Under the mutex.
void make_room(TcpEndpoint::Shared& shared, const std::string& newcomer) {
  std::size_t open = 0;
  TcpEndpoint::Shared::Open* longest_idle = nullptr;
  for (auto& [id, connection] : shared.connections) {
    if (connection.making_way) continue;
    ++open;
    if (!longest_idle || connection.last_message < longest_idle->last_message) longest_idle = &connection;
  }
  if (open < shared.config.max_connections || !longest_idle) return;
  shared.log.err("⚠️ Bridge {}: closed to make way for {} ({} connections open)\n", longest_idle->label, newcomer,
                 open);
  ::shutdown(longest_idle->fd, SHUT_RDWR);
  longest_idle->making_way = true;
}

}  // namespace

TcpEndpoint::TcpEndpoint(AppState& state, Env& env, EndpointConfig config, LineHandler handler, PeerOwner peer_owner,
                         PortOwners port_owners, std::function<std::size_t()> all_ports_busy)
    : state_(state),
      env_(env),
      config_(config),
      shared_(std::make_shared<Shared>(state, std::move(handler), std::move(config))),
      peer_owner_(std::move(peer_owner)),
      port_owners_(std::move(port_owners)),
      all_ports_busy_(std::move(all_ports_busy)) {}

TcpEndpoint::~TcpEndpoint() {
  stop();
  std::unique_lock lock(shared_->mutex);
  shared_->ended.wait(lock, [&] { return shared_->connections.empty(); });
}

void TcpEndpoint::stop() {
  shared_->stop = true;
  if (shared_->wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(shared_->wake, &one, sizeof one);
  }
}
bool TcpEndpoint::stopping() const { return shared_->stopping(); }

std::optional<std::uint16_t> TcpEndpoint::port() const {
  const int p = port_;
  if (p == 0) return std::nullopt;
  return static_cast<std::uint16_t>(p);
}

std::size_t TcpEndpoint::open_connections() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->connections.size();
}

namespace {

struct Bound {
  int fd;
  std::uint16_t port;
  std::vector<std::uint16_t> taken;  // in use by another program before it: the next port serves as well
};

// The first port of the list that binds, or none; `quiet` leaves out the
// per-port lines (the retries after a stale owner was asked to end).
std::optional<Bound> bind_first_free(const std::vector<std::uint16_t>& ports, bool quiet) {
  std::vector<std::uint16_t> taken;
  for (const auto port : ports) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connections of an earlier run that linger after closing must not keep
    // the port; on Linux this still refuses a port another socket listens on.
    const int reuse = 1;
    if (fd >= 0) (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 128) == 0) {
      log::err("🔌 TCP listener bound successfully on port {}\n", port);
      return Bound{fd, port, std::move(taken)};
    }
    if (errno == EADDRINUSE) taken.push_back(port);
    else if (!quiet) log::err("⚠️ Failed to bind port {}: {}\n", port, error_text(errno));
    if (fd >= 0) ::close(fd);
  }
  return std::nullopt;
}

// The first free port; when none is and `all_ports_busy` asked stale owners
// to end, the ports are tried again while they exit.
std::optional<Bound> bind_listener(const EndpointConfig& config, const std::function<std::size_t()>& all_ports_busy,
                                   const TcpEndpoint::Shared& shared) {
  auto first = bind_first_free(config.ports, false);
  if (first || !all_ports_busy || all_ports_busy() == 0) return first;
  for (auto waited = std::chrono::milliseconds{0}; !first && waited < config.rebind_wait && !shared.stopping();
       waited += config.rebind_step) {
    std::this_thread::sleep_for(config.rebind_step);
    first = bind_first_free(config.ports, true);
  }
  return first;
}

}  // namespace

void TcpEndpoint::report_passed_over(const std::vector<std::uint16_t>& taken, std::uint16_t bound) {
  std::vector<std::uint16_t> ours;  // this user's programs (or owners unknown): an ordinary start
  std::vector<std::string> warnings;
  const uid_t own = ::getuid();
  for (const auto port : taken) {
    const auto owners = port_owners_ ? port_owners_(port) : std::vector<uid_t>{};
    const auto other = std::ranges::find_if(owners, [own](uid_t uid) { return uid != own; });
    if (other == owners.end()) {
      ours.push_back(port);
      continue;
    }
    warnings.push_back(fmt::format(
        "⚠️ Port {} is held by another user (uid {}): the browser bridge uses port {} instead, and a browser "
        "extension that dials {} hands its browsing data to that user",
        port, *other, bound, port));
  }
  if (!ours.empty())
    log::out("ℹ️ Port {} in use by another program: the browser bridge uses port {} instead\n",
             fmt::join(ours, ", "), bound);
  for (const auto& warning : warnings) log::err("{}\n", warning);
  state_.bridge_port_warnings.set(std::move(warnings));
}

void TcpEndpoint::start_tcp_listener() {
  log::err("🚀 Starting unified TCP listener for web-view and browser connections...\n");
  const auto listener = bind_listener(config_, all_ports_busy_, *shared_);
  if (!listener) {
    log::err(
        "⚠️ Browser bridge off in this run: every port of {} is held by another program or a running instance\n",
        fmt::join(config_.ports, ", "));
    return;
  }
  const auto bound = listener->port;
  report_passed_over(listener->taken, bound);
  const auto port_text = std::to_string(bound);
  env_.set(kPortVar, port_text);
  log::err("✅ Listening on port {} for all connections\n", bound);
  if (auto written = write_file_atomic(config_.port_file, port_text, 0600); !written)
    log::err("⚠️ Failed to write port file: {}\n", written.error());
  else log::err("📝 Port written to: {}\n", config_.port_file);
  port_ = bound;
  log::err("✅ TCP listener ready, waiting for connections...\n");
  accept_loop(listener->fd);
  log::err("🏁 TCP listener ended\n");
  ::close(listener->fd);
}

void TcpEndpoint::accept_loop(int listener) {
  const uid_t own_uid = ::getuid();
  for (;;) {
    std::array<pollfd, 2> p{pollfd{listener, POLLIN, 0}, pollfd{shared_->wake, POLLIN, 0}};
    const int ready = ::poll(p.data(), shared_->wake >= 0 ? 2 : 1, static_cast<int>(config_.accept_wake.count()));
    if (stopping()) {
      log::err("🏁 Shutdown requested, closing listener\n");
      return;
    }
    if (ready <= 0 || (p[0].revents & POLLIN) == 0) continue;
    sockaddr_in peer{};
    socklen_t peer_size = sizeof peer;
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno != EINTR && errno != EAGAIN) shared_->log.err("❌ Accept error: {}\n", error_text(errno));
      continue;
    }
    sockaddr_in local{};
    socklen_t local_size = sizeof local;
    const bool named = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) == 0;
    const auto label = label_of(peer);
    if (!named || !peer_owner_ || peer_owner_(peer, local) != own_uid) {
      shared_->log.err("⚠️ Bridge {}: refused, not a process of this user\n", label);
      ::close(fd);
      continue;
    }
    std::uint64_t id = 0;
    {
      std::lock_guard lock(shared_->mutex);
      // Connections still making way count too: their threads are ending.
      if (shared_->connections.size() >= 2 * config_.max_connections) {
        shared_->log.err("⚠️ Bridge {}: refused, {} connections still closing\n", label,
                         shared_->connections.size());
        ::close(fd);
        continue;
      }
      make_room(*shared_, label);
      id = shared_->next_id++;
      shared_->connections.emplace(id, Shared::Open{fd, label, state_.clock.steady_now()});
    }
    try {
      std::thread(tcp_connection_thread, shared_, id, fd, label).detach();
    } catch (const std::system_error& e) {
      shared_->log.err("❌ Bridge {}: no thread for it: {}\n", label, e.what());
      std::lock_guard lock(shared_->mutex);
      shared_->connections.erase(id);
      ::close(fd);
      shared_->ended.notify_all();
    }
  }
}

void tcp_listener_thread(TcpEndpoint& endpoint, Clock& clock) {
  using namespace std::chrono_literals;
  log::out("🔌 TCP listener thread starting...\n");
  clock.sleep_for(500ms);
  log::out("🔌 About to start TCP listener...\n");
  endpoint.start_tcp_listener();
  log::out("🔌 TCP listener function returned\n");
}

}  // namespace velkorin::bridge
