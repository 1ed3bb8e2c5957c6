#include "core/platform/socket_owner.hpp"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>
#include <string>

namespace velkorin {
namespace {

// One row of /proc/net/tcp: "sl local rem st tx:rx tr:tm retrnsmt uid timeout inode ...".
struct TcpRow {
  std::string local;
  std::string remote;
  std::string state;
  uid_t uid = 0;
  unsigned long inode = 0;
};

template <class Fn>
void each_row(const char* table, Fn&& fn) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, queues, timer, retransmits, timeout;
    TcpRow row;
    if (fields >> slot >> row.local >> row.remote >> row.state >> queues >> timer >> retransmits >> row.uid >>
        timeout >> row.inode)
      fn(row);
  }
}

// The table's form of an IPv4 address and port: the address as the host's
// 32-bit word in hex, then the port in hex ("0100007F:1EC6").
std::string table_address(const sockaddr_in& a) {
  char text[32];
  std::snprintf(text, sizeof text, "%08X:%04X", static_cast<unsigned>(a.sin_addr.s_addr),
                static_cast<unsigned>(ntohs(a.sin_port)));
  return text;
}

bool has_port(const std::string& address, std::uint16_t port) {
  const auto colon = address.rfind(':');
  return colon != address.npos && std::stoul(address.substr(colon + 1), nullptr, 16) == port;
}

template <class Fn>
void each_listener(std::uint16_t port, Fn&& fn) {
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    each_row(table, [&](const TcpRow& row) {
      if (row.state == "0A" && has_port(row.local, port)) fn(row);  // 0A: listening
    });
  }
}

}  // namespace

std::optional<uid_t> loopback_peer_uid(const sockaddr_in& peer, const sockaddr_in& local) {
  const auto peer_text = table_address(peer);
  const auto local_text = table_address(local);
  std::optional<uid_t> owner;
  each_row("/proc/net/tcp", [&](const TcpRow& row) {
    if (row.local == peer_text && row.remote == local_text) owner = row.uid;
  });
  return owner;
}

std::vector<unsigned long> listening_socket_inodes(std::uint16_t port) {
  std::vector<unsigned long> inodes;
  each_listener(port, [&](const TcpRow& row) { inodes.push_back(row.inode); });
  return inodes;
}

std::vector<uid_t> listening_socket_owners(std::uint16_t port) {
  std::vector<uid_t> owners;
  each_listener(port, [&](const TcpRow& row) { owners.push_back(row.uid); });
  return owners;
}

}  // namespace velkorin
