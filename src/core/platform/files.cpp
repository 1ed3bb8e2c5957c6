#include "core/platform/files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velkorin {
namespace fs = std::filesystem;

std::expected<void, std::string> write_file_atomic(const fs::path& path, std::string_view content, unsigned mode) {
  return write_file_atomic_at(AT_FDCWD, path, content, mode);
}

std::expected<void, std::string> write_file_atomic_at(int dir, const fs::path& path, std::string_view content,
                                                      unsigned mode) {
  fs::path temp = path;
  temp += fmt::format(".tmp-{}", ::getpid());
  const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  ::fchmod(fd, mode);  // the umask may have narrowed or widened what open() applied
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string error = std::strerror(errno);
      ::close(fd);
      ::unlinkat(dir, temp.c_str(), 0);
      return std::unexpected(error);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string error = std::strerror(errno);
    ::unlinkat(dir, temp.c_str(), 0);
    return std::unexpected(error);
  }
  if (::renameat(dir, temp.c_str(), dir, path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlinkat(dir, temp.c_str(), 0);
    return std::unexpected(error);
  }
  return {};
}

void remove_stale_temp_files(const fs::path& path) {
  const std::string prefix = path.filename().string() + ".tmp-";
  const std::string own = prefix + std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || name == own || name.size() == prefix.size()) continue;
    if (!std::ranges::all_of(name.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; })) continue;
    fs::remove(entry.path(), ec);
  }
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<OpenedFile, std::string> open_regular_file(const fs::path& path) {
  FileHandle handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (handle.get() < 0) {
    if (errno == ELOOP) return std::unexpected(std::string("refused: a symbolic link"));
    return std::unexpected(std::string(std::strerror(errno)));
  }
  OpenedFile file{std::move(handle), {}};
  if (::fstat(file.handle.get(), &file.status) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (!S_ISREG(file.status.st_mode)) return std::unexpected(std::string("not a regular file"));
  return file;
}

std::expected<std::string, std::string> read_all(const FileHandle& file) {
  std::string content;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::string(std::strerror(errno)));
    if (n == 0) return content;
    content.append(buffer, static_cast<size_t>(n));
  }
}

std::expected<std::string, std::string> read_file(const fs::path& path) {
  auto file = open_regular_file(path);
  if (!file) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), file.error()));
  auto content = read_all(file->handle);
  if (!content) return std::unexpected(fmt::format("cannot read {}: {}", path.string(), content.error()));
  return content;
}

}  // namespace velkorin
