#include "core/bridge/tcp_endpoint.hpp"
#include "core/base/log.hpp"
#include "core/base/utf8.hpp"

#include "core/bridge/log_text.hpp"
#include "core/platform/files.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fmt/std.h>

namespace velkorin::bridge {

struct TcpEndpoint::Shared {
  AppState& state;
  LineHandler handler;
  EndpointConfig config;
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t open = 0;

  bool stopping() const { return stop || state.SHUTDOWN_REQUESTED; }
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

bool send_all(int fd, std::string_view data, std::string& error) {
  while (!data.empty()) {
    const auto n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = error_text(errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One received line: trimmed, handed over, answered. False ends the connection.
bool serve_line(TcpEndpoint::Shared& shared, int fd, const std::string& label, std::string_view raw) {
  if (!is_valid_utf8(raw)) {
    log::err("❌ Read error from {}: stream did not contain valid UTF-8\n", label);
    return false;
  }
  const auto line = trimmed(raw);
  if (line.empty()) return true;
  log::err("📨 Received from {}: {}\n", label, without_url_queries(line));
  auto reply = shared.handler(line);
  if (!reply) {
    log::err("❌ Error processing message: {}\n", reply.error());
    return true;
  }
  reply->push_back('\n');
  if (std::string error; !send_all(fd, *reply, error)) log::err("❌ Error processing message: {}\n", error);
  return true;
}

void handle_tcp_connection(TcpEndpoint::Shared& shared, int fd, const std::string& label) {
  log::err("🔌 Handling connection from {}\n", label);
  std::string buffer;
  char chunk[8192];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(shared.config.read_timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {  // read time-out: an unfinished line is dropped
      if (shared.stopping()) return;
      buffer.clear();
      continue;
    }
    const auto n = ready < 0 ? -1 : ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      log::err("❌ Read error from {}: {}\n", label, error_text(errno));
      return;
    }
    if (n == 0) {  // the peer closed its side; a last line without a line feed still counts
      if (!buffer.empty() && !serve_line(shared, fd, label, buffer)) return;
      log::err("🔌 Connection closed from {}\n", label);
      return;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t start = 0;
    bool too_long = false;
    for (auto end = buffer.find('\n'); end != buffer.npos; end = buffer.find('\n', start)) {
      if ((too_long = end - start > shared.config.max_line)) break;
      if (!serve_line(shared, fd, label, std::string_view(buffer).substr(start, end - start))) return;
      start = end + 1;
    }
    buffer.erase(0, start);
    if (too_long || buffer.size() > shared.config.max_line) {
      log::err("❌ Read error from {}: line longer than {} bytes\n", label, shared.config.max_line);
      return;
    }
  }
}

void tcp_connection_thread(std::shared_ptr<TcpEndpoint::Shared> shared, int fd, std::string label) {
  handle_tcp_connection(*shared, fd, label);
  ::close(fd);
  std::lock_guard lock(shared->mutex);
  --shared->open;
  shared->ended.notify_all();
}

}  // namespace

TcpEndpoint::TcpEndpoint(AppState& state, Env& env, EndpointConfig config, LineHandler handler, PeerOwner peer_owner,
                         std::function<void()> all_ports_busy)
    : state_(state),
      env_(env),
      config_(config),
      shared_(std::make_shared<Shared>(state, std::move(handler), std::move(config))),
      peer_owner_(std::move(peer_owner)),
      all_ports_busy_(std::move(all_ports_busy)) {}

TcpEndpoint::~TcpEndpoint() {
  stop();
  std::unique_lock lock(shared_->mutex);
  shared_->ended.wait(lock, [&] { return shared_->open == 0; });
}

void TcpEndpoint::stop() { shared_->stop = true; }
bool TcpEndpoint::stopping() const { return shared_->stopping(); }

std::optional<std::uint16_t> TcpEndpoint::port() const {
  const int p = port_;
  if (p == 0) return std::nullopt;
  return static_cast<std::uint16_t>(p);
}

std::size_t TcpEndpoint::open_connections() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->open;
}

void TcpEndpoint::start_tcp_listener() {
  log::err("🚀 Starting unified TCP listener for web-view and browser connections...\n");
  int listener = -1;
  std::uint16_t bound = 0;
  std::vector<std::uint16_t> taken;  // in use by another program: the next port serves as well
  for (const auto port : config_.ports) {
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
      listener = fd;
      bound = port;
      break;
    }
    if (errno == EADDRINUSE) taken.push_back(port);
    else log::err("⚠️ Failed to bind port {}: {}\n", port, error_text(errno));
    if (fd >= 0) ::close(fd);
  }
  if (listener >= 0 && !taken.empty())
    log::out("ℹ️ Port {} in use by another program: the browser bridge uses port {} instead\n",
             fmt::join(taken, ", "), bound);
  if (listener < 0) {
    if (all_ports_busy_) all_ports_busy_();
    return;
  }
  const auto port_text = std::to_string(bound);
  env_.set(kPortVar, port_text);
  log::err("✅ Listening on port {} for all connections\n", bound);
  if (auto written = write_file_atomic(config_.port_file, port_text, 0600); !written)
    log::err("⚠️ Failed to write port file: {}\n", written.error());
  else log::err("📝 Port written to: {}\n", config_.port_file);
  port_ = bound;
  log::err("✅ TCP listener ready, waiting for connections...\n");
  accept_loop(listener);
  log::err("🏁 TCP listener ended\n");
  ::close(listener);
}

void TcpEndpoint::accept_loop(int listener) {
  const uid_t own_uid = ::getuid();
  for (;;) {
    pollfd p{listener, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(config_.accept_wake.count()));
    if (stopping()) {
      log::err("🏁 Shutdown requested, closing listener\n");
      return;
    }
    if (ready <= 0) continue;
    sockaddr_in peer{};
    socklen_t peer_size = sizeof peer;
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno != EINTR && errno != EAGAIN) log::err("❌ Accept error: {}\n", error_text(errno));
      continue;
    }
    sockaddr_in local{};
    socklen_t local_size = sizeof local;
    const bool named = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) == 0;
    const auto label = label_of(peer);
    log::err("🔌 Got connection from {}\n", label);
    if (!named || !peer_owner_ || peer_owner_(peer, local) != own_uid) {
      log::err("⚠️ Refused connection from {}: not a process of this user\n", label);
      ::close(fd);
      continue;
    }
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->open >= config_.max_connections) {
        log::err("⚠️ Refused connection from {}: {} connections already open\n", label, shared_->open);
        ::close(fd);
        continue;
      }
      ++shared_->open;
    }
    try {
      std::thread(tcp_connection_thread, shared_, fd, label).detach();
    } catch (const std::system_error& e) {
      log::err("❌ Connection error: {}\n", e.what());
      ::close(fd);
      std::lock_guard lock(shared_->mutex);
      --shared_->open;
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
