#pragma once
// A peer that never stops sending, for tests of how far a reply is read.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

namespace velkorin::testing {

// One connection on a loopback port answered with a chunked 200 whose chunks
// never end; the chunks go out until the peer stops reading and closes.
class EndlessChunkedReply {
public:
  EndlessChunkedReply() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener_, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    server_ = std::jthread([this] { serve(); });
  }
  ~EndlessChunkedReply() {
    shutdown(listener_, SHUT_RDWR);  // wakes an accept that no client reached
    if (server_.joinable()) server_.join();
    close(listener_);
  }
  int port() const { return port_; }
  // Waits until the peer has closed the connection.
  std::size_t bytes_sent() {
    server_.join();
    return sent_;
  }

private:
  void serve() {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    char request[4096];
    (void)recv(connection, request, sizeof request, 0);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = fmt::format("10000\r\n{}\r\n", std::string(0x10000, ' '));
    std::string_view pending = head;
    while (true) {
      const auto n = send(connection, pending.data(), pending.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent_ += static_cast<std::size_t>(n);
      pending.remove_prefix(static_cast<std::size_t>(n));
      if (pending.empty()) pending = chunk;
    }
    close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::size_t sent_ = 0;
  std::jthread server_;
};

}  // namespace velkorin::testing
