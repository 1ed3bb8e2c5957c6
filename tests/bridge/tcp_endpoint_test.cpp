#include "core/bridge/tcp_endpoint.hpp"

#include "bridge/bridge_fixture.hpp"
#include "core/base/log.hpp"
#include "core/bridge/message_protocol.hpp"
#include "core/platform/files.hpp"
#include "core/platform/socket_owner.hpp"
#include "support/eventually.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
  // Sends what the socket takes without waiting; false once the endpoint has closed it.
  bool send_what_fits(std::string_view bytes) {
    const auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
  }
  void close_writing() { ::shutdown(fd_, SHUT_WR); }
  // The next reply line; empty after a time-out or when the endpoint closed. The wait is long: a
  // reply comes at once on an idle machine, and a busy one must not turn it into a failure.
  std::string line(std::chrono::milliseconds wait = 30s) {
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

// Five consecutive ports away from the program's own and below the range the
// system hands out to client connections (their closed ones would keep single
// ports), chosen once per test process among those free now.
std::vector<std::uint16_t> test_ports() {
  static const auto ports = [] {
    std::vector<std::uint16_t> five(5);
    for (int attempt = 0; attempt < 200; ++attempt) {
      const auto base = static_cast<std::uint16_t>(21000 + ((::getpid() + attempt * 7) % 2000) * 5);
      for (std::uint16_t i = 0; i < 5; ++i) five[i] = static_cast<std::uint16_t>(base + i);
      if (std::all_of(five.begin(), five.end(), [](std::uint16_t port) { return PortHolder(port).bound; })) break;
    }
    return five;
  }();
  return ports;
}

class EndpointTest : public ::testing::Test {
protected:
  // Starts the endpoint on the test ports, with `adjust` changing the test settings.
  void start(const std::function<void(bridge::EndpointConfig&)>& adjust = {}) {
    bridge::EndpointConfig config;
    config.ports = test_ports();
    config.port_file = b.parts.tmp / "velkorin_port.txt";
    config.read_timeout = 200ms;
    config.accept_wake = 20ms;
    if (adjust) adjust(config);
    endpoint = std::make_unique<bridge::TcpEndpoint>(
        b.parts.state, env, config,
        [this](std::string_view line, bridge::Conversation& conversation) {
          return bridge::process_message(b.services, line, conversation);
        },
        loopback_peer_uid, listening_socket_owners,
        [this] {
          ++all_busy;
          return on_all_busy ? on_all_busy() : 0;
        });
    listener = std::jthread([this] {
      endpoint->start_tcp_listener();
      listener_ended = true;
    });
    ASSERT_TRUE(eventually([&] { return endpoint->port().has_value() || all_busy > 0; }));
  }
  void TearDown() override {
    if (!endpoint) return;
    endpoint->stop();
    if (listener.joinable()) listener.join();
    endpoint.reset();
  }
  std::size_t stored_rows() { return std::stoul(b.parts.rows("SELECT count(*) FROM browser_events").at(0)); }

  BridgeParts b;
  std::atomic<bool> listener_ended{false};
  FakeEnv env;
  std::unique_ptr<bridge::TcpEndpoint> endpoint;
  std::jthread listener;
  std::atomic<int> all_busy{0};
  std::function<std::size_t()> on_all_busy;  // what ending the stale owners did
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
  EXPECT_EQ(read_file(b.parts.tmp / "velkorin_port.txt"), std::to_string(ports[2]));
}

// Listens on a loopback port as another user (uid 65534) in a child process,
// until it goes; false when the test cannot (not root) or the port is taken.
struct OtherUsersListener {
  pid_t pid = -1;
  int done[2] = {-1, -1};  // closed by the parent: the child ends
  bool bound = false;
  explicit OtherUsersListener(std::uint16_t port) {
    int ready[2];
    if (::getuid() != 0 || ::pipe(ready) != 0) return;
    if (::pipe(done) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      char ok = 0;
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // The raw calls: the set-id wrappers would signal threads this child no
      // longer has. The socket is made after them: it belongs to its maker.
      if (::syscall(SYS_setgid, 65534) == 0 && ::syscall(SYS_setuid, 65534) == 0) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
      }
      (void)::write(ready[1], &ok, 1);
      ::close(done[1]);
      (void)::read(done[0], &ok, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char ok = 0;
    bound = pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~OtherUsersListener() {
    if (done[1] >= 0) ::close(done[1]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

// An extension dialling the first port reaches whoever listens there: when
// that is another user, the program says so as a warning, in the log and in
// the network status, instead of passing it over as an ordinary start.
TEST_F(EndpointTest, AnotherUserOnAPortIsAWarningThatNamesThem) {
  const auto ports = test_ports();
  OtherUsersListener other(ports[0]);
  if (!other.bound) GTEST_SKIP() << "needs root to listen as another user, and a free test port";
  PortHolder own(ports[1]);  // one of this user's programs: an ordinary start
  if (!own.bound) GTEST_SKIP() << "test ports are taken on this machine";
  log::Capture capture;
  start();
  ASSERT_EQ(endpoint->port(), ports[2]);
  const auto warning = fmt::format(
      "⚠️ Port {} is held by another user (uid 65534): the browser bridge uses port {} instead, and a browser "
      "extension that dials {} hands its browsing data to that user",
      ports[0], ports[2], ports[0]);
  EXPECT_THAT(capture.lines(log::Stream::Err), ::testing::Contains(warning));
  EXPECT_THAT(
      capture.lines(log::Stream::Out),
      ::testing::Contains(fmt::format(
          "ℹ️ Port {} in use by another program: the browser bridge uses port {} instead", ports[1], ports[2])));
  EXPECT_EQ(b.parts.state.bridge_port_warnings.get(), std::vector<std::string>{warning});
}

TEST_F(EndpointTest, AllPortsTakenLeavesTheEndpointDown) {
  std::vector<std::unique_ptr<PortHolder>> held;
  for (auto port : test_ports()) {
    held.push_back(std::make_unique<PortHolder>(port));
    if (!held.back()->bound) GTEST_SKIP() << "test ports are taken on this machine";
  }
  start();
  listener.join();  // nothing was ended: the listener gives up at once
  EXPECT_EQ(all_busy, 1);
  EXPECT_FALSE(endpoint->port());
}

TEST_F(EndpointTest, ThePortOfAnEndedStaleOwnerIsBoundOnceItIsFree) {
  std::vector<std::unique_ptr<PortHolder>> held;
  for (auto port : test_ports()) {
    held.push_back(std::make_unique<PortHolder>(port));
    if (!held.back()->bound) GTEST_SKIP() << "test ports are taken on this machine";
  }
  // The ended owner lets go of its port a little after it was asked to end.
  std::jthread exiting;
  on_all_busy = [&] {
    exiting = std::jthread([&] {
      std::this_thread::sleep_for(100ms);
      held[3].reset();
    });
    return std::size_t{1};
  };
  start();
  ASSERT_TRUE(eventually([&] { return endpoint->port().has_value(); }));
  EXPECT_EQ(endpoint->port(), test_ports()[3]);
  EXPECT_EQ(all_busy, 1);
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

// Every forged opener below would, if run, register an extension, store a
// page visit, start a session or raise the window.
constexpr std::string_view kForgedMessages =
    "{\"event\":\"register_extension\",\"browser\":\"Chrome\",\"extension_id\":\"evilevilevilevilevilevilevilevil\"}\n"
    "{\"event\":\"login\",\"payload\":{\"user_id\":\"42\"}}\n"
    "{\"event\":\"activity_data\",\"payload\":{\"event_type\":\"visit_started\",\"url\":\"https://forged.example/"
    "\"}}\n"
    "{\"event\":\"open_desktop_app\"}\n";

TEST_F(EndpointTest, HttpRequestsAndConnectionsNotOpeningWithAJsonObjectRunNothing) {
  b.parts.state.is_tracking = true;
  b.parts.state.login_status = true;
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  const std::string forged(kForgedMessages);
  struct Case {
    const char* name;
    std::string opener;       // sent before the forged messages
    std::size_t replies = 0;  // lines answered before the connection closes
  };
  const Case cases[] = {
      {"form post", "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n\r\n"},
      {"no-cors fetch from a page",
       "POST /x HTTP/1.1\r\nHost: 127.0.0.1:7878\r\nOrigin: http://127.0.0.1:8000\r\nContent-Length: 400\r\n\r\n"},
      {"request through a proxy", "GET http://127.0.0.1:7878/ HTTP/1.0\r\n\r\n"},
      {"request line alone", "OPTIONS * HTTP/1.1\n"},
      {"plain text first", "hello\n"},
      {"an array first", "[1,2]\n"},
      {"a number first", "5\n"},
      {"broken object first", "{\"event\":\n"},
      {"NUL inside the first line", std::string("{\"event\":\"ping\"}\0 x\n", 20)},
      {"byte-order mark first", "\xEF\xBB\xBF{\"event\":\"ping\"}\n"},
      {"header after a good first line", "{\"event\":\"ping\"}\nHost: 127.0.0.1\n", 1},
      {"request line after a good first line", "{\"event\":\"ping\"}\nGET / HTTP/1.1\n", 1},
  };
  for (const auto& c : cases) {
    Client client(*endpoint->port());
    ASSERT_TRUE(client.connected());
    client.send(c.opener + forged);
    for (std::size_t i = 0; i < c.replies; ++i)
      EXPECT_EQ(client.line(), R"({"event":"pong","reply":"pong"})") << c.name;
    EXPECT_TRUE(client.closed()) << c.name;
  }
  EXPECT_TRUE(b.registered.empty());
  EXPECT_EQ(stored_rows(), 0u);
  EXPECT_TRUE(b.sessions_started.empty());
  EXPECT_EQ(b.focused, 0);

  // The same messages after a proper first line do run (the cases above would have shown them).
  Client shim(*endpoint->port());
  shim.send("{\"event\":\"app_connected\"}\n" + forged);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(shim.line().empty()) << i;
  EXPECT_EQ(b.registered.size(), 1u);
  EXPECT_EQ(b.sessions_started.size(), 1u);
  EXPECT_EQ(stored_rows(), 1u);
  EXPECT_EQ(b.focused, 1);
}

TEST_F(EndpointTest, EachMessageIsLoggedInOneCutAndEscapedLine) {
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  log::Capture capture;
  Client c(*endpoint->port());
  c.send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(c.line().empty());
  c.send("{\"event\":\"x\\u001b[2J" + std::string(5000, 'y') + "\"}\n");
  ASSERT_FALSE(c.line().empty());
  c.send("\x1b[31mnot json\r\x07\n");  // raw control characters can only come in a line that is not JSON
  // The reader's error quotes what it read last: a long malformed token must not reach the log whole.
  c.send("{\"event\":\"x\",\"v\":\"" + std::string(5000, 'z') + "\n");
  c.send("{\"event\":\"visit\",\"url\":\"https://bank.example/p?token=secret#frag\"}\n");
  ASSERT_FALSE(c.line().empty());
  const auto lines = capture.lines(log::Stream::Err);
  std::vector<std::string> messages;
  for (const auto& line : lines)
    if (line.find("📨") != std::string::npos) messages.push_back(line);
  ASSERT_EQ(messages.size(), 3u) << capture.text(log::Stream::Err);
  EXPECT_NE(messages[0].find(R"({"event":"ping"} → {"event":"pong","reply":"pong"})"), std::string::npos);
  EXPECT_LT(messages[1].size(), 800u);
  EXPECT_NE(messages[1].find("… (5022 bytes)"), std::string::npos) << messages[1];
  EXPECT_EQ(messages[2].find("secret"), std::string::npos) << messages[2];
  for (const auto& line : lines) EXPECT_LT(line.size(), 1000u) << line.substr(0, 300);
  const auto all = capture.text(log::Stream::Err);
  EXPECT_EQ(all.find('\x1b'), std::string::npos) << "no raw control character reaches the log";
  EXPECT_NE(all.find(R"(\x1b[31mnot json\r\x07)"), std::string::npos) << all;
  EXPECT_EQ(capture.text(log::Stream::Out), "") << "nothing else is written per message";
}

TEST_F(EndpointTest, InvalidUtf8AndOverlongLinesCloseOnlyTheirConnection) {
  start([](auto& config) { config.max_line = 1024; });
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

TEST_F(EndpointTest, AtTheCapTheConnectionLongestWithoutAMessageMakesWay) {
  start([](auto& config) { config.max_connections = 3; });
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  std::vector<std::unique_ptr<Client>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(std::make_unique<Client>(*endpoint->port()));
    open.back()->send("{\"event\":\"ping\"}\n");
    ASSERT_FALSE(open.back()->line().empty());
    b.parts.clock.advance(1s);
  }
  // The first speaks again: the second is now the one longest without a message.
  open[0]->send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(open[0]->line().empty());
  std::vector<std::unique_ptr<Client>> newcomers;
  for (int round = 0; round < 2; ++round) {
    newcomers.push_back(std::make_unique<Client>(*endpoint->port()));
    newcomers.back()->send("{\"event\":\"ping\"}\n");
    EXPECT_EQ(newcomers.back()->line(), R"({"event":"pong","reply":"pong"})") << "round " << round;
    b.parts.clock.advance(1s);
  }
  EXPECT_TRUE(open[1]->closed()) << "the longest idle made way first";
  EXPECT_TRUE(open[2]->closed()) << "then the next longest idle";
  open[0]->send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(open[0]->line(), R"({"event":"pong","reply":"pong"})") << "the busy one stays";
}

TEST_F(EndpointTest, AConnectionWithoutAMessageForTheIdleTimeOutIsClosed) {
  start([](auto& config) { config.idle_timeout = 10min; });
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  Client quiet(*endpoint->port()), talking(*endpoint->port());
  quiet.send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(quiet.line().empty());
  b.parts.clock.advance(9min);
  talking.send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(talking.line().empty());
  EXPECT_FALSE(quiet.closed(500ms)) << "nine minutes of silence are allowed";
  b.parts.clock.advance(1min);
  EXPECT_TRUE(quiet.closed()) << "ten are not";
  talking.send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(talking.line(), R"({"event":"pong","reply":"pong"})");
}

TEST_F(EndpointTest, SixteenFloodingClientsThatNeverReadLockNobodyOutNorFloodTheLog) {
  b.parts.state.is_tracking = true;
  b.parts.state.logger.current_session_id.set("s1");
  start([](auto& config) { config.send_timeout = 1s; });
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  // Virtual time keeps pace with real time, so the log budget and the event pace refill as they would.
  std::jthread ticking([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      std::this_thread::sleep_for(10ms);
      b.parts.clock.advance(10ms);
    }
  });
  const auto started = b.parts.clock.steady_now();
  log::Capture capture;
  // Pings, stored events and heartbeats whose large echo fills the replies' way soon.
  std::string burst = "{\"event\":\"heartbeat\",\"when\":\"" + std::string(64 * 1024, 'w') + "\"}\n";
  for (int i = 0; i < 20; ++i) {
    burst += "{\"event\":\"ping\"}\n";
    burst += "{\"event\":\"activity_data\",\"payload\":{\"event_type\":\"browser_focus\",\"url\":\"https://x.example/" +
             std::string(300, 'p') + "\"}}\n";
  }
  std::vector<std::unique_ptr<Client>> flooding;
  for (int i = 0; i < 16; ++i) {
    flooding.push_back(std::make_unique<Client>(*endpoint->port()));
    ASSERT_TRUE(flooding.back()->connected());
  }
  std::vector<bool> closed(flooding.size(), false);
  const auto flood = [&] {
    for (std::size_t i = 0; i < flooding.size(); ++i)
      if (!closed[i]) closed[i] = !flooding[i]->send_what_fits(burst);
    std::this_thread::sleep_for(5ms);
  };
  for (const auto until = std::chrono::steady_clock::now() + 2s; std::chrono::steady_clock::now() < until;) flood();

  Client newcomer(*endpoint->port());
  newcomer.send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(newcomer.line(), R"({"event":"pong","reply":"pong"})");
  // Flooders whose replies stall are closed at their send time-out, one that made way at once. How
  // many stall within the minute depends on how fast the endpoint answers (a sanitizer build on a
  // busy machine answers a few): one closed shows the time-out at work.
  for (const auto until = std::chrono::steady_clock::now() + 60s;
       std::chrono::steady_clock::now() < until && std::find(closed.begin(), closed.end(), false) != closed.end();)
    flood();
  EXPECT_GT(std::count(closed.begin(), closed.end(), true), 0);
  newcomer.send("{\"event\":\"ping\"}\n");
  EXPECT_EQ(newcomer.line(), R"({"event":"pong","reply":"pong"})");
  const auto seconds = std::chrono::duration<double>(b.parts.clock.steady_now() - started).count();
  const auto logged = capture.text(log::Stream::Err).size() + capture.text(log::Stream::Out).size();
  EXPECT_LT(logged, 1'000'000u);
  EXPECT_LE(stored_rows(), static_cast<std::size_t>(16 * bridge::kStoredEventsPerSecond * (seconds + 1)))
      << "over " << seconds << " s";
  EXPECT_GT(stored_rows(), 0u);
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

// The listener sleeps in its accept between connections, however long its
// look at the shutdown flag is apart: a connection wakes it, and so does stop().
TEST_F(EndpointTest, AWaitingListenerServesAtOnceAndEndsAtOnceOnStop) {
  start([](bridge::EndpointConfig& config) { config.accept_wake = std::chrono::hours(1); });
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  {
    Client c(*endpoint->port());
    c.send("{\"event\":\"ping\"}\n");
    EXPECT_EQ(c.line(), R"({"event":"pong","reply":"pong"})");
  }
  endpoint->stop();
  EXPECT_TRUE(eventually([&] { return listener_ended.load(); }));
}

TEST_F(EndpointTest, ShutdownClosesASilentConnectionAtItsNextTimeOut) {
  start();
  ASSERT_TRUE(endpoint->port()) << "no test port free";
  Client c(*endpoint->port());
  c.send("{\"event\":\"ping\"}\n");
  ASSERT_FALSE(c.line().empty());
  b.parts.state.shutdown_requested = true;
  EXPECT_TRUE(c.closed());
  listener.join();  // the listener ends by itself too
}

}  // namespace
}  // namespace velkorin::testing
