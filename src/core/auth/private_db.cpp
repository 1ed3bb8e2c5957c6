#include "core/auth/private_db.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace velkorin::auth {

std::expected<bool, std::string> create_private_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return std::unexpected(std::string(std::strerror(errno)));
  }
  ::close(fd);
  return true;
}

sqlite::Result<sqlite::Connection> open_existing(const std::filesystem::path& path) {
  auto connection = sqlite::Connection::open(path, SQLITE_OPEN_READWRITE);
  if (connection) connection->set_busy_timeout(5000);
  return connection;
}

}  // namespace velkorin::auth
