#include "core/platform/files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace velkorin {
namespace fs = std::filesystem;
namespace {

constexpr int kTempNameTries = 16;

// "<name>.tmp-<pid>.<16 random hex digits>": unguessable, so nobody can have
// planted a file or a link there beforehand.
std::expected<fs::path, std::string> temp_name(const fs::path& path) {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
    return std::unexpected(std::string(std::strerror(errno)));
  fs::path temp = path;
  temp += fmt::format(".tmp-{}.{:016x}", ::getpid(), bits);
  return temp;
}

// Creates a new temporary file beside `path`, exclusively and never through a link.
std::expected<std::pair<int, fs::path>, std::string> create_temp_file(int dir, const fs::path& path, unsigned mode) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    auto temp = temp_name(path);
    if (!temp) return std::unexpected(temp.error());
    const int fd = ::openat(dir, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{fd, std::move(*temp)};
    if (errno != EEXIST) return std::unexpected(std::string(std::strerror(errno)));
  }
  return std::unexpected(std::string(std::strerror(EEXIST)));
}

// The part after ".tmp-" of a temporary name: "<pid>" (an older form) or
// "<pid>.<hex>"; none when it is neither.
std::optional<std::string_view> temp_owner(std::string_view suffix) {
  const auto dot = suffix.find('.');
  const std::string_view pid = suffix.substr(0, dot);
  const auto digits = [](std::string_view text, auto accept) {
    return !text.empty() && std::ranges::all_of(text, accept);
  };
  if (!digits(pid, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (dot != std::string_view::npos &&
      !digits(suffix.substr(dot + 1), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
    return std::nullopt;
  return pid;
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const fs::path& path, std::string_view content, unsigned mode) {
  return write_file_atomic_at(AT_FDCWD, path, content, mode);
}

std::expected<void, std::string> write_file_atomic_at(int dir, const fs::path& path, std::string_view content,
                                                      unsigned mode) {
  auto created = create_temp_file(dir, path, mode);
  if (!created) return std::unexpected(created.error());
  const auto& [fd, temp] = *created;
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
  const std::string own = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const auto owner = temp_owner(std::string_view(name).substr(prefix.size()));
    if (!owner || *owner == own) continue;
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
