// Messages per second and ping latency (p50/p99) on one connection to the
// bridge endpoint, against a bare loopback echo of the same lines.
#include "core/bridge/message_protocol.hpp"
#include "core/bridge/tcp_endpoint.hpp"
#include "core/platform/socket_owner.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using namespace velkorin;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPing = "{\"event\":\"ping\"}\n";

class MapEnv final : public Env {
public:
  std::optional<std::string> get(std::string_view) const override { return std::nullopt; }
  void set(std::string_view, std::string_view) override {}
  void unset(std::string_view) override {}
};

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? fd : (::close(fd), -1);
}

// Sends one ping and reads one reply line.
bool round_trip(int fd, std::string& buffer) {
  if (::send(fd, kPing.data(), kPing.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kPing.size())) return false;
  for (;;) {
    if (auto end = buffer.find('\n'); end != buffer.npos) {
      buffer.erase(0, end + 1);
      return true;
    }
    char chunk[512];
    const auto n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

void measure(benchmark::State& state, int fd) {
  std::string buffer;
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!round_trip(fd, buffer)) {
      state.SkipWithError("connection lost");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_BridgePing(benchmark::State& state) {
  db::PoolSlot db;
  AppState app{system_clock(), nullptr, db};
  bridge::BridgeServices services{
      .state = app, .start_session = {}, .record_activity = {}, .register_extension = {}, .focus_main_window = {}};
  MapEnv env;
  bridge::EndpointConfig config;
  config.ports = {43878, 43879, 43880, 43881, 43882};
  config.port_file = std::filesystem::temp_directory_path() / "velkorin_bench_port.txt";
  config.read_timeout = std::chrono::milliseconds(100);
  bridge::TcpEndpoint endpoint(app, env, config,
                               [&](std::string_view line, bridge::Conversation& conversation) {
                                 return bridge::process_message(services, line, conversation);
                               },
                               loopback_peer_uid, listening_socket_owners, {});
  std::jthread listener([&] { endpoint.start_tcp_listener(); });
  for (int i = 0; i < 500 && !endpoint.port(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const int fd = endpoint.port() ? connect_to(*endpoint.port()) : -1;
  if (fd < 0) {
    state.SkipWithError("no port for the endpoint");
    endpoint.stop();
    return;
  }
  // The endpoint logs every line as the program does; keep that out of the report.
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::freopen("/dev/null", "w", stderr);
  measure(state, fd);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(fd);
  endpoint.stop();
}
BENCHMARK(BM_BridgePing)->UseRealTime();

// The floor: a thread that answers every line on a bare loopback socket.
void BM_RawLoopbackEcho(benchmark::State& state) {
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  ::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(server, 1);
  ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &size);
  std::jthread echo([server] {
    const int fd = ::accept(server, nullptr, nullptr);
    const std::string reply = "{\"event\":\"pong\",\"reply\":\"pong\"}\n";
    char chunk[512];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
      for (ssize_t i = 0; i < n; ++i)
        if (chunk[i] == '\n') (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(fd);
  });
  const int fd = connect_to(ntohs(a.sin_port));
  measure(state, fd);
  ::close(fd);
  echo.join();
  ::close(server);
}
BENCHMARK(BM_RawLoopbackEcho)->UseRealTime();

}  // namespace
