#pragma once
// Who owns the other end of a loopback TCP connection, and which processes
// listen on a port. The kernel's socket tables tell both without trusting the
// peer.
#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace velkorin {

// The uid owning the socket at `peer` that is connected to `local` (both IPv4
// loopback addresses as accept() and getsockname() report them); none when
// the tables hold no such socket.
std::optional<uid_t> loopback_peer_uid(const sockaddr_in& peer, const sockaddr_in& local);

// Inodes of the IPv4 and IPv6 sockets listening on `port`.
std::vector<unsigned long> listening_socket_inodes(std::uint16_t port);

// The uids owning the IPv4 and IPv6 sockets listening on `port`.
std::vector<uid_t> listening_socket_owners(std::uint16_t port);

}  // namespace velkorin
