#pragma once
// Whole-file writes and reads. Every file the program rewrites goes through
// here so a crash or a full disk never leaves a half-written file in place, and
// every file it reads is opened without following links or blocking.
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace velkorin {

// Writes `content` to a temporary file beside `path` (created exclusively under
// an unguessable name, never through a link), flushes it to disk and renames
// it over `path`. `mode` applies to the new file from its creation:
// private unless the caller says otherwise.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                                                   unsigned mode = 0600);

// The same for `path` taken relative to the open folder `dir` (AT_FDCWD: the
// working directory), so no component above it is looked up again.
std::expected<void, std::string> write_file_atomic_at(int dir, const std::filesystem::path& path,
                                                      std::string_view content, unsigned mode = 0600);

// Removes what unfinished writes of `path` left beside it ("<name>.tmp-<pid>"
// or "<name>.tmp-<pid>.<hex>" of a process killed mid-write); this process's
// own are left alone.
void remove_stale_temp_files(const std::filesystem::path& path);

// An open file descriptor, closed when it goes.
class FileHandle {
public:
  explicit FileHandle(int fd = -1) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }

private:
  int fd_;
};

struct OpenedFile {
  FileHandle handle;
  struct stat status {};  // what fstat said of the open file
};

// Opens an existing file for reading the way every file we read is opened:
// never through a symbolic link, never blocking (a FIFO planted in its place
// would hang the reader forever), and only when it is a regular file.
std::expected<OpenedFile, std::string> open_regular_file(const std::filesystem::path& path);

// Reads the rest of an open file.
std::expected<std::string, std::string> read_all(const FileHandle& file);

// Reads a whole regular file (opened as open_regular_file does); an error text
// on failure.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace velkorin
