#pragma once
// The loopback endpoint the browser side talks to: the first free port of a
// fixed list on 127.0.0.1, published in the port file and an environment
// variable, one thread per connection, one JSON message per line each way.
//
// Only peers of our own user are served, and only while they speak the line
// protocol: a connection whose first line is not a JSON object, or with a
// line that looks like HTTP (any web page can make the browser send one), is
// closed with nothing of it run. A line may not exceed `max_line` bytes; a
// reply the peer does not take within `send_timeout`, or `idle_timeout`
// without a message, closes the connection; at `max_connections` the one
// longest without a message makes way for the newcomer. Each message is
// logged in one line, cut and escaped, within a log budget shared by all.
#include "core/bridge/log_budget.hpp"
#include "core/bridge/message_protocol.hpp"
#include "core/platform/env.hpp"
#include "core/state/app_state.hpp"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::bridge {

inline constexpr std::array<std::uint16_t, 5> kEndpointPorts{7878, 7879, 7880, 7881, 7882};
inline constexpr std::string_view kPortFileName = "velkorin_port.txt";
inline constexpr std::string_view kPortVar = "VELKORIN_BRIDGE_PORT";

struct EndpointConfig {
  std::vector<std::uint16_t> ports{kEndpointPorts.begin(), kEndpointPorts.end()};
  std::filesystem::path port_file;  // in the private temporary folder
  std::chrono::milliseconds read_timeout{30'000};
  std::chrono::milliseconds send_timeout{5'000};
  std::chrono::milliseconds idle_timeout{600'000};  // on the state's clock
  // How often a waiting accept looks at the shutdown flag, which nothing
  // signals; stop() wakes it at once. Each wake-up costs a little CPU all day.
  std::chrono::milliseconds accept_wake{5'000};
  std::chrono::milliseconds rebind_step{250};    // between tries for the port of a stale owner
  std::chrono::milliseconds rebind_wait{5'000};  // for the port of a stale owner asked to end
  std::size_t max_line = 1 << 20;
  std::size_t max_connections = 16;
  double log_lines_per_second = 10;
  double log_burst = 100;
};

// The reply to one trimmed, non-empty line of a connection, or the error to
// log; see process_message.
using LineHandler = std::function<std::expected<Reply, std::string>(std::string_view line, Conversation& conversation)>;
// The uid owning the peer's socket; none when unknown.
using PeerOwner = std::function<std::optional<uid_t>(const sockaddr_in& peer, const sockaddr_in& local)>;
// The uids owning the sockets that listen on a port.
using PortOwners = std::function<std::vector<uid_t>(std::uint16_t port)>;

class TcpEndpoint {
public:
  // `all_ports_busy` runs once when no port can be bound and tells how many
  // stale owners it asked to end; when some were, binding is tried again for
  // `rebind_wait`, else the endpoint stays down for this run, said in one line.
  // A port passed over because another user listens on it is a warning (an
  // extension dialling it talks to that user), in the log and in the state's
  // bridge_port_warnings; `port_owners` tells who listens.
  TcpEndpoint(AppState& state, Env& env, EndpointConfig config, LineHandler handler, PeerOwner peer_owner,
              PortOwners port_owners, std::function<std::size_t()> all_ports_busy);
  // Stops and waits for the open connections to end (each within a read or send time-out).
  ~TcpEndpoint();
  TcpEndpoint(const TcpEndpoint&) = delete;
  TcpEndpoint& operator=(const TcpEndpoint&) = delete;

  // Binds, publishes the port and serves until shutdown_requested is set or
  // stop() is called; returns when no port can be bound.
  void start_tcp_listener();
  void stop();

  // The bound port once listening.
  std::optional<std::uint16_t> port() const;
  std::size_t open_connections() const;

  struct Shared;  // what the connection threads share with the listener

private:
  bool stopping() const;
  void accept_loop(int listener);

  AppState& state_;
  Env& env_;
  EndpointConfig config_;
  std::shared_ptr<Shared> shared_;
  void report_passed_over(const std::vector<std::uint16_t>& taken, std::uint16_t bound);

  PeerOwner peer_owner_;
  PortOwners port_owners_;
  std::function<std::size_t()> all_ports_busy_;
  std::atomic<int> port_{0};
};

// Body of the listener's thread: a short pause so the window comes first, then
// the listener until it ends.
void tcp_listener_thread(TcpEndpoint& endpoint, Clock& clock);

}  // namespace velkorin::bridge
