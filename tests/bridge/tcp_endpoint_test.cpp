#include "core/bridge/tcp_endpoint.hpp"
#include "core/base/log.hpp"

#include "bridge/bridge_fixture.hpp"
#include "core/bridge/message_protocol.hpp"
#include "core/platform/socket_owner.hpp"
#include "support/eventually.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <thread>

namespace velkorin::testing {
namespace {

using namespace std::chrono_literals;

// A plain TCP client on loopback.
class Client {
public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  void send(std::string_view bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void close_writing() { ::shutdown(fd_, SHUT_WR); }
  // The next reply line; empty after a time-out or when the endpoint closed.
  std::string line(std::chrono::milliseconds wait = 3s) {
    for (;;) {
      if (auto end = buffer_.find('\n'); end != buffer_.npos) {
        auto out = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return out;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return {};
      char chunk[4096];
      const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // True when the endpoint has closed the connection.
  bool closed(std::chrono::milliseconds wait = 3s) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
  }

private:
  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

// Holds a listening socket on a loopback port; false when the port is taken.
struct PortHolder {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool bound = false;
  explicit PortHolder(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int reuse = 1;  // as the endpoint: closed connections of earlier tests do not hold the port
    (void)::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
  }
  ~PortHolder() { ::close(fd); }
};

// Five consecutive ports away from the program's own, chosen per test process.
std::vector<std::uint16_t> test_ports() {
  const auto base = static_cast<std::uint16_t>(41000 + (::getpid() % 2000) * 5);
  return {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
          static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 4)};
}

class EndpointTest : public ::testing::Test {
protected:
  void start(std::size_t max_line = 1 << 20, std::size_t max_connections = 16) {
    bridge::EndpointConfig config;
    config.ports = test_ports();
    config.port_file = b.parts.tmp / "velkorin_port.txt";
    config.read_timeout = 200ms;
    config.accept_wake = 20ms;
    config.max_line = max_line;
    config.max_connections = max_connections;
    endpoint = std::make_unique<bridge::TcpEndpoint>(
        b.parts.state, env, config, [this](std::string_view line) { return bridge::process_message(b.services, line); },
        loopback_peer_uid, [this] { ++all_busy; });
    listener = std::jthread([this] { endpoint->start_tcp_listener(); });
    ASSERT_TRUE(eventually([&] { return endpoint->port().has_value() || all_busy > 0; }));
  }
  void TearDown() override {
    if (!endpoint) return;
    endpoint->stop();
    if (listener.joinable()) listener.join();
    endpoint.reset();
  }

  BridgeParts b;
  FakeEnv env;
  std::unique_ptr<bridge::TcpEndpoint> endpoint;
  std::jthread listener;
  std::atomic<int> all_busy{0};
};

TEST_F(EndpointTest, BindsTheFirstFreePortAndPublishesIt) {
  const auto ports = test_ports();
  PortHolder first(ports[0]), second(ports[1]);
  if (!first.bound || !second.bound) GTEST_SKIP() << "test ports are taken on this machine";
  log::Capture capture;
  start();
  ASSERT_EQ(endpoint->port(), ports[2]);
  // Ports another program holds are an ordinary start: one line says which port serves instead.
  EXPECT_THAT(capture.lines(log::Stream::Out),
              ::testing::Contains(
                  fmt::format("ℹ️ Port {}, {} in use by another program: the browser bridge uses port {} instead",
                              ports[0], ports[1], ports[2])));
  EXPECT_THAT(capture.lines(log::Stream::Err),
              ::testing::Not(::testing::Contains(::testing::HasSubstr("Failed to bind"))));
  EXPECT_EQ(env.get(bridge::kPortVar), std::to_string(ports[2]));
  std::ifstream file(b.parts.tmp / "velkorin_port.txt", std::ios::binary);
  std::ostringstream written;
  written << file.rdbuf();
  EXPECT_EQ(written.str(), std::to_string(ports[2]));
}

TEST_F(EndpointTest, AllPortsTakenLeavesTheEndpointDown) {
  std::vector<std::unique_ptr<PortHolder>> held;
  for (auto port : test_ports()) {
    held.push_back(std::make_unique<PortHolder>(port));
    if (!held.back()->bound) GTEST_SKIP() << "test ports are taken on this machine";
  }
  start();
  EXPECT_EQ(all_busy, 1);
  EXPECT_FALSE(endpoint->port());
}

TEST_F(EndpointTest, ServesLinesWhateverTheirFraming) {
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  Client c(*endpoint->port());
  ASSERT_TRUE(c.connected());
  c.send("{\"event\":\"ping\"}\r\n");
  EXPECT_EQ(c.line(), R"({"event":"pong","reply":"pong"})");
  c.send("   \n\n\r\n");
  c.send("not json\n");
  c.send("{\"event\":\"check_login\"}\n");
  EXPECT_EQ(c.line(), R"({"event":"login_status","logged_in":false})") << "blank and bad lines get no reply";
  // A line in pieces, then a silence longer than the read time-out: the connection stays.
  c.send("{\"event\":");
  std::this_thread::sleep_for(20ms);
  c.send("\"ping\"}\n");
  EXPECT_EQ(c.line(), R"({"event":"pong","reply":"pong"})");
  std::this_thread::sleep_for(500ms);
  c.send("{\"event\":\"check_tracking\"}");
  c.close_writing();
  EXPECT_EQ(c.line(), R"({"event":"tracking_status","tracking":false})") << "a last line without a line feed counts";
}

TEST_F(EndpointTest, InvalidUtf8AndOverlongLinesCloseOnlyTheirConnection) {
  start(/*max_line=*/1024);
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"invalid UTF-8", "{\"event\":\"p\xffing\"}\n"},
      {"line over the cap", std::string(1025, 'x') + "\n"},
      {"unfinished line over the cap", std::string(5000, 'x')},
  };
  for (const auto& c : cases) {
    Client bad(*endpoint->port());
    bad.send(c.bytes);
    EXPECT_TRUE(bad.closed()) << c.name;
  }
  Client good(*endpoint->port());
  good.send(std::string(1000, ' ') + "{\"event\":\"ping\"}\n");
  EXPECT_EQ(good.line(), R"({"event":"pong","reply":"pong"})");
}

TEST_F(EndpointTest, AFloodOfConnectionsIsCappedAndTheEndpointRecovers) {
  start(1 << 20, /*max_connections=*/4);
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  std::vector<std::unique_ptr<Client>> open;
  for (int i = 0; i < 4; ++i) {
    open.push_back(std::make_unique<Client>(*endpoint->port()));
    open.back()->send("{\"event\":\"ping\"}\n");
    ASSERT_FALSE(open.back()->line().empty());
  }
  for (int i = 0; i < 20; ++i) {
    Client extra(*endpoint->port());
    EXPECT_TRUE(extra.closed()) << "connection " << i << " beyond the cap";
  }
  open.clear();
  ASSERT_TRUE(eventually([&] { return endpoint->open_connections() == 0; }));
  Client after(*endpoint->port());
  after.send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(after.line(), R"({"event":"pong","reply":"pong"})");
}

TEST_F(EndpointTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root on this machine";
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  const auto port = *endpoint->port();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls from here: the test process has other threads.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(3);
    static const char ping[] = "{\"event\":\"ping\"}\n";
    (void)::send(fd, ping, sizeof ping - 1, MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    char c;
    ::_exit(::poll(&p, 1, 3000) == 1 && ::recv(fd, &c, 1, 0) == 1 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the other user got a reply; 2, 3: the test could not act as that user";
  Client own(port);
  own.send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(own.line(), R"({"event":"pong","reply":"pong"})");
}

TEST_F(EndpointTest, ShutdownClosesASilentConnectionAtItsNextTimeOut) {
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  Client c(*endpoint->port());
  c.send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(c.line().empty());
  b.parts.state.SHUTDOWN_REQUESTED = true;
  EXPECT_TRUE(c.closed());
  listener.join();  // the listener ends by itself too
}

}  // namespace
}  // namespace velkorin::testing
